/*
 * Builds the JSON of a property in two steps: its name and identifier, then a type tag with a
 * value whose shape depends on the class a dynamic_cast finds. Sets and correlation sets call back
 * into describeProperty for their members, so a set within a set becomes an array within an array.
 * A correlation has its own description, which serves both as a property's value and when a caller
 * asks for it directly. No state is kept between calls; a coordinate-system text that fails is
 * handed to IncompleteAnswer.
 */
#include "PropertyReport.h"

#include <functional>

#include "CallWatch.h"
#include "HostNames.h"
#include "IncompleteAnswer.h"
#include "velimcore/FormatCodecCorrelationSet.h"
#include "velimcore/FormatCodecDateProperty.h"
#include "velimcore/FormatCodecDoubleProperty.h"
#include "velimcore/FormatCodecExclusivePropertySetInterface.h"
#include "velimcore/FormatCodecInclusivePropertySetInterface.h"
#include "velimcore/FormatCodecIntProperty.h"
#include "velimcore/FormatCodecLatLonProperty.h"
#include "velimcore/FormatCodecPointProperty.h"
#include "velimcore/FormatCodecSampleFormatProperty.h"
#include "velimcore/FormatCodecStringProperty.h"

using json = nlohmann::ordered_json;
using namespace Velim;

namespace {

JsonValue names(const FormatCodecPropertyInterface &property) {
  return JsonValue::object("name", property.getName().utf8(), "identifier", property.getIdentifier());
}

// A null member is skipped, so the array can be shorter than count and a position in it need not
// be the member's index: of three members with the second null, the third lands at position 1.
JsonValue members(int count, const std::function<const FormatCodecPropertyInterface *(int)> &member) {
  JsonValue list = json::array();
  for (int i = 0; i < count; ++i)
    if (const FormatCodecPropertyInterface *p = member(i)) list.push_back(describeProperty(*p));
  return list;
}

// The property's kind and value, found from the host class it derives from.
void addValue(const FormatCodecPropertyInterface &property, json &out) {
  // The first cast that succeeds decides, so the order matters for an object that fits more than
  // one branch. A new kind that derives from one listed here has to be tested before it, or it is
  // reported as its base.
  if (auto *p = dynamic_cast<const FormatCodecCorrelation *>(&property)) {
    out["type"] = "correlation";
    out["value"] = describeCorrelation(*p);
  } else if (auto *p = dynamic_cast<const FormatCodecCorrelationSet *>(&property)) {
    out["type"] = "correlationSet";
    out["value"] = members(p->numCorrelations(), [p](int i) { return p->getCorrelation(i); });
  } else if (auto *p = dynamic_cast<const FormatCodecStringProperty *>(&property)) {
    out["type"] = "string";
    out["value"] = p->getValue().utf8();
  } else if (auto *p = dynamic_cast<const FormatCodecIntProperty *>(&property)) {
    out["type"] = "int";
    out["value"] = p->getValue();
  } else if (auto *p = dynamic_cast<const FormatCodecDoubleProperty *>(&property)) {
    out["type"] = "double";
    out["value"] = p->getValue();
  } else if (auto *p = dynamic_cast<const FormatCodecDateProperty *>(&property)) {
    // One class carries both dates and versions. For a version the year is the major number and
    // the month the minor one, so year 2 and month 5 give major 2, minor 5, and the day is left
    // out.
    out["type"] = p->isVersion() ? "version" : "date";
    out["value"] = p->isVersion() ? JsonValue::object("major", p->getYear(), "minor", p->getMonth())
                                  : JsonValue::object("year", p->getYear(), "month", p->getMonth(), "day", p->getDay());
  } else if (auto *p = dynamic_cast<const FormatCodecLatLonProperty *>(&property)) {
    out["type"] = "latlon";
    out["value"] = JsonValue::object("latitude", p->getLatitude(), "longitude", p->getLongitude());
  } else if (auto *p = dynamic_cast<const FormatCodecPointProperty *>(&property)) {
    out["type"] = "point";
    out["value"] = JsonValue::object("x", p->getX(), "y", p->getY());
  } else if (auto *p = dynamic_cast<const FormatCodecSampleFormatProperty *>(&property)) {
    out["type"] = "sampleFormat";
    out["value"] =
        JsonValue::object("sampleFormat", p->getSampleFormat(), "sampleFormatName",
                          hostName(sampleFormatNames, p->getSampleFormat()), "delivered", p->getDeliveredSampleFormat(),
                          "deliveredName", hostName(sampleFormatNames, p->getDeliveredSampleFormat()));
  } else if (auto *p = dynamic_cast<const FormatCodecExclusivePropertySetInterface *>(&property)) {
    out["type"] = "exclusiveSet";
    // The selected index may have no member behind it. The index is then still reported, with null
    // as the selected name; both branches below are wrapped in json because a conditional needs
    // one common type.
    const FormatCodecPropertyInterface *selected = p->getMember(p->getSelectedIndex());
    out["value"] = JsonValue::object("selectedIndex", p->getSelectedIndex(), "selected",
                                     selected ? json(selected->getName().utf8()) : json(nullptr));
  } else if (auto *p = dynamic_cast<const FormatCodecInclusivePropertySetInterface *>(&property)) {
    out["type"] = "inclusiveSet";
    out["value"] = members(p->numMembers(), [p](int i) { return p->getMember(i); });
  } else {
    // A class not known here keeps its name and identifier and gets an explicit null, so the type
    // and value keys are present for every property.
    out["type"] = "opaque";
    out["value"] = nullptr;
  }
}

JsonValue pair(const Vector2d &v) { return json::array({v.getX(), v.getY()}); }

}  // namespace

JsonValue describeProperty(const FormatCodecPropertyInterface &property) {
  JsonValue out = names(property);
  addValue(property, out);
  return out;
}

JsonValue describeCorrelation(const FormatCodecCorrelation &c) {
  const Point3d &p = c.getInsertionPoint();
  JsonValue out =
      JsonValue::object("valid", c.isValid(), "insertionPoint", json::array({p.getX(), p.getY(), p.getZ()}), "scale",
                        pair(c.getScale()), "rotation", c.getRotation(), "resolution", pair(c.getResolution()), "units",
                        c.getResolutionUnits(), "unitsName", hostName(unitsNames, c.getResolutionUnits()), "imageSize",
                        JsonValue::object("width", c.getImageWidth(), "height", c.getImageHeight()));
  // The key is absent, not null or 0, when the correlation has no horizontal code.
  if (c.hasHorizontalEPSG()) out["epsg"] = c.getHorizontalEPSG();
  StringBuffer text;
  if (c.hasCoordinateSystemDescription()) {
    // The watch has to exist before the call it observes. If the text fails and unlessWhole
    // returns, the report simply goes without coordinateSystem.
    const CallWatch describing;
    if (c.getCoordinateSystemDescription(text))
      out["coordinateSystem"] = text.utf8();
    else
      IncompleteAnswer::unlessWhole(describing, "its coordinate-system text cannot be had");
  }
  return out;
}
