#include "FrameReport.h"

#include <memory>

#include "HostNames.h"
#include "PropertyReport.h"
#include "SubSampledSize.h"
#include "velimcore/FormatCodecPropertySetIterator.h"

using json = nlohmann::ordered_json;
using namespace Velim;

json describeFrame(int index, ReadImageFileFrameInterface &frame) {
  int rows = 0, columns = 0;
  frame.getSize(rows, columns);
  json out{{"index", index},
           {"frameIndex", frame.getFrameIndex()},
           {"rows", rows},
           {"columns", columns},
           {"bitsPerPixel", frame.getBitsPerPixel()},
           {"colorModel", frame.getColorModel()},
           {"colorModelName", hostName(colorModelNames, frame.getColorModel())},
           {"dataModel", frame.getDataModel()},
           {"dataModelName", hostName(dataModelNames, frame.getDataModel())}};
  json levels = json::array();
  const std::vector<std::vector<std::string>> sizes = deliveredLevels(frame, Size{columns, rows});
  for (size_t level = 0; level < sizes.size(); ++level)
    levels.push_back(json{{"level", level}, {"sizes", sizes[level]}});
  out["levels"] = levels;
  json properties = json::array();
  std::unique_ptr<FormatCodecPropertySetIterator> set(frame.getPropertySet());
  if (set) {
    for (set->start(); !set->endOfList(); set->step()) {
      FormatCodecPropertyInterface *property = set->openProperty();
      if (property) properties.push_back(describeProperty(*property));
      set->closeProperty(property);
    }
  }
  out["properties"] = properties;
  std::unique_ptr<FormatCodecPropertyInterface> correlation(frame.openPropertyById(PropertyIdCorrelation));
  auto *placed = dynamic_cast<FormatCodecCorrelation *>(correlation.get());
  out["correlation"] = placed ? describeCorrelation(*placed) : json(nullptr);
  return out;
}
