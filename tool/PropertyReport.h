// The JSON form of frame properties and correlations, as `velim info` prints them.
#pragma once

#include <nlohmann/json.hpp>

#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecPropertyInterface.h"

nlohmann::ordered_json describeProperty(const Velim::FormatCodecPropertyInterface &property);
nlohmann::ordered_json describeCorrelation(const Velim::FormatCodecCorrelation &correlation);
