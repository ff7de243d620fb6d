#include "MrSidSampleFormat.h"

#include "MrSidHostCall.h"
#include "MrSidStrings.h"
#include "ResourceStrings.h"

MrSidSampleFormat::MrSidSampleFormat(int format) : Velim::FormatCodecSampleFormatProperty(format) {
  Velim::StringBuffer text;
  loadResourceString(kMrSidSampleFormatName, text);
  setName(text);
  loadResourceString(kMrSidSampleFormatDescription, text);
  setDescription(text);
  setUsage(1);
}

MrSidSampleFormat::~MrSidSampleFormat() = default;

// The host copies properties itself, so a failed copy answers null instead of throwing into it.
Velim::FormatCodecPropertyInterface *MrSidSampleFormat::clone() const {
  return guardSidCall<Velim::FormatCodecPropertyInterface *>(nullptr, [&] { return new MrSidSampleFormat(*this); });
}
