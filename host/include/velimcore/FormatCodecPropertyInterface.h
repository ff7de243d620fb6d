// A named property of a frame. Plug-ins derive their properties from it (or from one of the host's
// value classes) and implement clone; the host serves every getter.
#pragma once

#include "velimcore/StringBuffer.h"

namespace Velim {

// The host's property data types, as getDataType answers them.
enum PropertyDataType {
  PropertyOpaque = 0,
  PropertyFlag = 1,
  PropertyString = 2,
  PropertyInt = 3,
  PropertyDouble = 4,
  PropertyDate = 5,
  PropertyLatLon = 6,
  PropertyPoint = 7,
  PropertySampleFormat = 8,
  PropertyExclusiveSet = 9,
  PropertyInclusiveSet = 10,
  PropertyCorrelation = 11,
  PropertyCorrelationSet = 12
};

// The identifiers the host knows; codec-specific properties use 0.
enum PropertyIdentifier {
  PropertyIdCodecSpecific = 0,
  PropertyIdCorrelation = 7,
  PropertyIdCorrelationSet = 8,
  PropertyIdSampleFormat = 14
};

class VELIM_API FormatCodecPropertyInterface {
 public:
  virtual ~FormatCodecPropertyInterface();
  // A new copy of the same class, owned by the caller.
  virtual FormatCodecPropertyInterface *clone() const = 0;

  int getIdentifier() const { return identifier_; }
  void setIdentifier(int identifier) { identifier_ = identifier; }
  int getDataType() const { return dataType_; }
  const StringBuffer &getName() const { return name_; }
  void setName(const StringBuffer &name) { name_ = name; }
  const StringBuffer &getDescription() const { return description_; }
  void setDescription(const StringBuffer &description) { description_ = description; }
  // The two settings stored after the texts. Both default to 0.
  int getUsage() const { return usage_; }
  void setUsage(int usage) { usage_ = usage; }
  int getLevel() const { return level_; }
  void setLevel(int level) { level_ = level; }
  // The two flags (a codec's "first" and "second" flag). Both default to false.
  bool isRequired() const { return required_; }
  void setRequired(bool required) { required_ = required; }
  bool isContextSensitive() const { return contextSensitive_; }
  void setContextSensitive(bool contextSensitive) { contextSensitive_ = contextSensitive; }

 protected:
  // Identifier 0, usage and level 0, flags false, no texts.
  explicit FormatCodecPropertyInterface(int dataType);
  FormatCodecPropertyInterface(const FormatCodecPropertyInterface &other);
  FormatCodecPropertyInterface &operator=(const FormatCodecPropertyInterface &other);

 private:
  int identifier_;
  int dataType_;
  StringBuffer name_;
  StringBuffer description_;
  int usage_;
  int level_;
  bool required_;
  bool contextSensitive_;
};

}  // namespace Velim
