/*
 * Builds the FAST properties that aren't templates: the flag members of the choice lists and the
 * block of USGS texts. Both clone by copy construction under the host call guard, with null as the
 * fallback.
 */
#include "FASTProperties.h"

#include <cstring>

#include "FASTText.h"

// A list member takes index 0 and sets its own identifier and texts, where the other properties
// call describeFASTProperty with their index.
FASTVoidProperty::FASTVoidProperty(unsigned name, unsigned description)
    : Velim::FormatCodecPropertyInterface(Velim::PropertyFlag), FASTCustomProperty(0) {
  setIdentifier(Velim::PropertyIdCodecSpecific);
  setRequired(true);
  setName(loadFASTString(name));
  setDescription(loadFASTString(description));
  setUsage(1);
  setLevel(1);
}

FASTVoidProperty::~FASTVoidProperty() = default;

Velim::FormatCodecPropertyInterface *FASTVoidProperty::clone() const {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr,
                                                                           [&] { return new FASTVoidProperty(*this); });
}

FASTUSGSParams::FASTUSGSParams(const char *const texts[kCount])
    : Velim::FormatCodecPropertyInterface(Velim::PropertyOpaque), FASTCustomProperty(17) {
  describeFASTProperty(*this, 17);
  std::memset(params_, 0, sizeof params_);
  // Each text has a 25-byte slot, so text 2 starts at byte 50. The length is capped at 24 to leave
  // room for a terminator, and no pointer may be null.
  for (int k = 0; k < kCount; ++k)
    extractField(params_ + k * kPitch, texts[k], 0, static_cast<int>(strnlen(texts[k], kPitch - 1)), false);
}

FASTUSGSParams::~FASTUSGSParams() = default;

Velim::FormatCodecPropertyInterface *FASTUSGSParams::clone() const {
  return PluginFrame::guardHostCall<Velim::FormatCodecPropertyInterface *>(nullptr,
                                                                           [&] { return new FASTUSGSParams(*this); });
}

const char *FASTUSGSParams::param(int k) const { return k >= 0 && k < kCount ? params_ + k * kPitch : ""; }
