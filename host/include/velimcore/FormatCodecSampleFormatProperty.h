// The sample format of a frame (identifier 14): the stored and the delivered format, both set to the
// constructor's value.
#pragma once

#include "velimcore/FormatCodecPropertyInterface.h"

namespace Velim {

// Sample formats the host knows.
enum SampleFormat { SampleFormatUnsignedInteger = 0 };

class VELIM_API FormatCodecSampleFormatProperty : public FormatCodecPropertyInterface {
 public:
  explicit FormatCodecSampleFormatProperty(int format);
  ~FormatCodecSampleFormatProperty() override;
  FormatCodecPropertyInterface *clone() const override;

  int getSampleFormat() const { return sampleFormat_; }
  void setSampleFormat(int format) { sampleFormat_ = format; }
  int getDeliveredSampleFormat() const { return deliveredSampleFormat_; }
  void setDeliveredSampleFormat(int format) { deliveredSampleFormat_ = format; }

 private:
  int sampleFormat_, deliveredSampleFormat_;
};

}  // namespace Velim
