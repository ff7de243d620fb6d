// What the stem of a file name makes of a file in a FAST product, by the suffix after its fourth
// character from the end, which must be '_': a band file (_B10 to _B70 and the like, _B61, _B62, _B80)
// or the product's _MTL file, each pointing to its header by a suffix (_HRF, _HTM, _HPN), or a header
// itself. The suffixes are upper case.
#pragma once

#include <string>

struct FASTFileName {
  enum Role { NotFast, PointsToHeader, IsHeader };

  // The role of the stem, with the band kind (FASTFormatCodec::BandKind) and, for PointsToHeader, the
  // header's suffix.
  static Role classify(const std::u16string &stem, int &kind, const char16_t *&headerSuffix);
  // The stem with its suffix replaced by `suffix`.
  static std::u16string withSuffix(const std::u16string &stem, const char16_t *suffix);
};
