// What the stem of a file name makes of a file in a FAST product, by the suffix after its fourth
// character from the end, which must be '_': a band file (_B10 to _B70 and the like, _B61, _B62, _B80)
// or the product's _MTL file, each pointing to its header by a suffix (_HRF, _HTM, _HPN), or a header
// itself. The suffixes are upper case.
#pragma once

#include <string>
#include <vector>

struct FASTFileName {
  enum Role { NotFast, PointsToHeader, IsHeader };

  // The role of the stem, with the band kind (FASTFormatCodec::BandKind) and, for PointsToHeader, the
  // header's suffix.
  static Role classify(const std::u16string &stem, int &kind, const char16_t *&headerSuffix);
  // The stem with its suffix replaced by `suffix`.
  static std::u16string withSuffix(const std::u16string &stem, const char16_t *suffix);
  // The suffix that classify reads: the stem's last four characters (all of a shorter stem).
  static std::u16string suffixOf(const std::u16string &stem);
  // The stem with its suffix in upper case, as the names the codec takes are.
  static std::u16string withUpperCaseSuffix(const std::u16string &stem);
  // The names (stem and extension) a file that points to its header looks for, in turn: its stem with
  // the header's suffix, then the same with the 1 or 2 of its third character swapped (L71 and L72).
  static std::vector<std::u16string> headerNames(const std::u16string &stem, const char16_t *headerSuffix);
  // The extension of a header that is looked for; upper case like the suffixes.
  static constexpr const char16_t *kHeaderExtension = u"FST";
};
