// The sample-format property that frames of 16-bit grey MrSID images offer.
#pragma once

#include "velimcore/FormatCodecSampleFormatProperty.h"

class MrSidSampleFormat : public Velim::FormatCodecSampleFormatProperty {
 public:
  explicit MrSidSampleFormat(int format);
  MrSidSampleFormat(const MrSidSampleFormat &other) = default;
  ~MrSidSampleFormat() override;
  Velim::FormatCodecPropertyInterface *clone() const override;
};
