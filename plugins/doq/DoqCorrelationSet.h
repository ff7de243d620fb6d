// The correlation set of a DOQ frame: its primary and secondary correlations.
#pragma once

#include "DoqProperty.h"
#include "DoqPropertyNames.h"
#include "velimcore/FormatCodecCorrelationSet.h"

class DoqCorrelationSet : public DoqPropertyOf<DoqCorrelationSet, Velim::FormatCodecCorrelationSet> {
 public:
  DoqCorrelationSet() : DoqPropertyOf(DoqLabels::kCorrelationSet, false) {}
};
