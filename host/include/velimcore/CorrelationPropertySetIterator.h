// The correlations the host itself holds for a file (kept outside it), offered to a codec when it
// opens the file. The host's own source of such correlations is the provider that
// Velim::testing::setExternalCorrelationProvider installs; without one the set is empty.
#pragma once

#include "velimcore/FileSpecifier.h"
#include "velimcore/FormatCodecPropertySetIterator.h"

namespace Velim {

class FindFileInterface;
class ImageFormatCodec;

class VELIM_API CorrelationPropertySetIterator : public FormatCodecPropertySetIterator {
 public:
  CorrelationPropertySetIterator(int mode, ImageFormatCodec *codec, const FileSpecifier &file,
                                 FindFileInterface *finder);
  ~CorrelationPropertySetIterator() override;
};

}  // namespace Velim
