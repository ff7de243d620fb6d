// The JSON form of frame properties and correlations, as `velim info` prints them.
#pragma once

#include "JsonValue.h"
#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecPropertyInterface.h"

JsonValue describeProperty(const Velim::FormatCodecPropertyInterface &property);
JsonValue describeCorrelation(const Velim::FormatCodecCorrelation &correlation);
