// The DOQ properties that carry one value from the header: a text, an integer, a real, a date or
// version, a latitude/longitude and an x/y pair.
#pragma once

#include "DoqProperty.h"
#include "DoqRecordValues.h"
#include "velimcore/FormatCodecDateProperty.h"
#include "velimcore/FormatCodecDoubleProperty.h"
#include "velimcore/FormatCodecIntProperty.h"
#include "velimcore/FormatCodecLatLonProperty.h"
#include "velimcore/FormatCodecPointProperty.h"
#include "velimcore/FormatCodecStringProperty.h"

class DoqStringProperty : public DoqPropertyOf<DoqStringProperty, Velim::FormatCodecStringProperty> {
 public:
  // The longest text is the value's own byte count; `firstFlag` is the host's first flag.
  DoqStringProperty(const DoqLabel &label, const Velim::StringBuffer &text, bool firstFlag)
      : DoqPropertyOf(label, true, text, text.numDataBytes()) {
    setRequired(firstFlag);
  }
};

class DoqIntProperty : public DoqPropertyOf<DoqIntProperty, Velim::FormatCodecIntProperty> {
 public:
  DoqIntProperty(const DoqLabel &label, int value) : DoqPropertyOf(label, false, value, value, value) {
    setValue(value);
    flagDoqProperty(*this, true, false);
  }
};

class DoqDoubleProperty : public DoqPropertyOf<DoqDoubleProperty, Velim::FormatCodecDoubleProperty> {
 public:
  DoqDoubleProperty(const DoqLabel &label, double value) : DoqPropertyOf(label, false, value, value, value) {
    setValue(value);
    flagDoqProperty(*this, true, false);
  }
};

class DoqDateProperty : public DoqPropertyOf<DoqDateProperty, Velim::FormatCodecDateProperty> {
 public:
  DoqDateProperty(const DoqLabel &label, const DoqDate &date)
      : DoqPropertyOf(label, true, date.year, date.month, date.day) {}
  // A version of two integers.
  DoqDateProperty(const DoqLabel &label, int major, int minor) : DoqPropertyOf(label, true, major, minor) {}
};

class DoqInternalLatLong : public DoqPropertyOf<DoqInternalLatLong, Velim::FormatCodecLatLonProperty> {
 public:
  DoqInternalLatLong(const DoqLabel &label, const DoqLatLong &latitude, const DoqLatLong &longitude)
      : DoqPropertyOf(label, true) {
    setDegreesMinutesSeconds(latitude.degrees, latitude.minutes, latitude.seconds, longitude.degrees, longitude.minutes,
                             longitude.seconds);
  }
};

class DoqCoordinatePair : public DoqPropertyOf<DoqCoordinatePair, Velim::FormatCodecPointProperty> {
 public:
  DoqCoordinatePair(const DoqLabel &label, double x, double y) : DoqPropertyOf(label, true, x, y) {}
};
