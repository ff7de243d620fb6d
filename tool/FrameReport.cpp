/*
 * Builds one frame's JSON object in a fixed order: size and pixel format, levels, properties, then
 * correlation. Each later stage starts its own CallWatch just before the call it watches, so that
 * what the watch tells belongs to that call. The first part that cannot be read ends the function
 * early: the object goes back as filled so far, and the reason goes into `failure` when the caller
 * gave one.
 */
#include "FrameReport.h"

#include <memory>

#include "CallWatch.h"
#include "HostNames.h"
#include "PropertyReport.h"
#include "SubSampledSize.h"
#include "SynthesisLimit.h"
#include "velimcore/FormatCodecPropertySetIterator.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

// The levels of the image that the decoder does not make: [{"level": 2, "size": "2,16", "reason": ...}].
JsonValue unsynthesisedLevels(const SynthesisLimit &limit) {
  JsonValue levels = json::array();
  // The sizes follow on from the first level not made: with firstUnmade 2 and two sizes, the
  // entries are levels 2 and 3.
  for (size_t i = 0; i < limit.unmadeSizes.size(); ++i)
    levels.push_back(
        JsonValue::object("level", limit.firstUnmade + int(i), "size", limit.unmadeSizes[i], "reason", limit.why));
  return levels;
}

}  // namespace

JsonValue describeFrame(int index, ReadImageFileFrameInterface &frame, const std::string &plugin,
                        const std::string &path, std::string *failure) {
  // Why a part of the answer is missing.
  const auto unread = [&](const CallWatch &watch, const std::string &part) {
    if (failure)
      *failure = watch.said(path + ": frame " + std::to_string(index) + ": " + part + " cannot be read", path);
  };
  int rows = 0, columns = 0;
  frame.getSize(rows, columns);
  JsonValue out =
      JsonValue::object("index", index, "frameIndex", frame.getFrameIndex(), "rows", rows, "columns", columns,
                        "bitsPerPixel", frame.getBitsPerPixel(), "colorModel", frame.getColorModel(), "colorModelName",
                        hostName(colorModelNames, frame.getColorModel()), "dataModel", frame.getDataModel(),
                        "dataModelName", hostName(dataModelNames, frame.getDataModel()));
  // An image that the decoder does not make at full size it makes at no level: none is listed.
  const CallWatch limiting;
  const SynthesisLimit limit = synthesisLimit(plugin, path);
  if (limiting.readError() != 0) {
    unread(limiting, "its levels");
    return out;
  }
  JsonValue levels = json::array();
  if (!limit.any() || limit.firstUnmade > 0)
    for (const DeliveredLevel &level : deliveredLevels(frame, Size{columns, rows}))
      levels.push_back(JsonValue::object("level", level.level, "sizes", level.sizes));
  // Set even when the list is empty, whereas "unsynthesisedLevels" appears only when it has
  // entries.
  out["levels"] = std::move(levels);
  JsonValue unsynthesised = unsynthesisedLevels(limit);
  if (!unsynthesised.empty()) out["unsynthesisedLevels"] = std::move(unsynthesised);
  JsonValue properties = json::array();
  const CallWatch listing;
  std::unique_ptr<FormatCodecPropertySetIterator> set(frame.getPropertySet());
  // A null set alone is no failure: unless the watch names a cause, the frame has no properties to
  // tell of and gets an empty array.
  if (!set && listing.namesCause()) {
    unread(listing, "its properties");
    return out;
  }
  if (set) {
    for (set->start(); !set->endOfList(); set->step()) {
      // The property is described before it is handed back to the set. A null one adds no entry,
      // but closeProperty is still called for it.
      FormatCodecPropertyInterface *property = set->openProperty();
      if (property) properties.push_back(describeProperty(*property));
      set->closeProperty(property);
    }
  }
  out["properties"] = std::move(properties);
  const CallWatch placing;
  std::unique_ptr<FormatCodecPropertyInterface> correlation(frame.openPropertyById(PropertyIdCorrelation));
  if (!correlation && placing.namesCause()) {
    unread(placing, "its correlation");
    return out;
  }
  // The cast gives null both when there is no correlation and when the property is of another
  // type; either is reported as a JSON null.
  auto *placed = dynamic_cast<FormatCodecCorrelation *>(correlation.get());
  out["correlation"] = placed ? describeCorrelation(*placed) : JsonValue(nullptr);
  return out;
}
