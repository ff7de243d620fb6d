/*
 * Turns a file stem into a role and a header suffix, then into the header names worth trying.
 * classify comes first: the suffix it sets is what headerNames needs, and it stays null unless the
 * role is PointsToHeader. Suffixes are compared as upper case, so a lower-case stem has to go
 * through withUpperCaseSuffix to match.
 */
#include "FASTFileName.h"

#include "FASTFormatCodec.h"

FASTFileName::Role FASTFileName::classify(const std::u16string &stem, int &kind, const char16_t *&headerSuffix) {
  const size_t n = stem.size();
  headerSuffix = nullptr;
  if (n < 4 || stem[n - 4] != u'_') return NotFast;
  const char16_t c1 = stem[n - 3], c2 = stem[n - 2], c3 = stem[n - 1];
  const std::u16string suffix = stem.substr(n - 3);
  // _B80 is held back here because it belongs to the HPN header below. _B10 ends in 0 and gives
  // HRF, and so would _B60, while _B61 and _B62 fail this test and give HTM.
  if (c1 == u'B' && c3 == u'0' && c2 != u'8') {
    kind = FASTFormatCodec::KindHRF;
    headerSuffix = u"HRF";
  } else if (c1 == u'B' && c2 == u'6' && (c3 == u'1' || c3 == u'2')) {
    kind = FASTFormatCodec::KindHTM;
    headerSuffix = u"HTM";
  } else if ((c1 == u'B' && c2 == u'8' && c3 == u'0') || suffix == u"MTL") {
    kind = FASTFormatCodec::KindHPN;
    headerSuffix = u"HPN";
  } else if (suffix == u"HRF" || suffix == u"HTM" || suffix == u"HPN") {
    kind = suffix == u"HRF"   ? FASTFormatCodec::KindHRF
           : suffix == u"HTM" ? FASTFormatCodec::KindHTM
                              : FASTFormatCodec::KindHPN;
    return IsHeader;
  } else {
    return NotFast;
  }
  return PointsToHeader;
}

std::u16string FASTFileName::withSuffix(const std::u16string &stem, const char16_t *suffix) {
  return stem.substr(0, stem.size() - 3) + suffix;
}

std::u16string FASTFileName::suffixOf(const std::u16string &stem) {
  return stem.substr(stem.size() < 4 ? 0 : stem.size() - 4);
}

std::u16string FASTFileName::withUpperCaseSuffix(const std::u16string &stem) {
  std::u16string upper = stem;
  // A stem shorter than four characters is converted whole, since suffixOf then returns all of it.
  for (size_t i = stem.size() - suffixOf(stem).size(); i < upper.size(); ++i)
    if (upper[i] >= u'a' && upper[i] <= u'z') upper[i] = static_cast<char16_t>(upper[i] - u'a' + u'A');
  return upper;
}

std::vector<std::u16string> FASTFileName::headerNames(const std::u16string &stem, const char16_t *headerSuffix) {
  std::u16string header = withSuffix(stem, headerSuffix);
  const std::u16string extension = std::u16string(u".") + kHeaderExtension;
  std::vector<std::u16string> names{header + extension};
  // L71123_B10 with HRF gives L71123_HRF.FST first and L72123_HRF.FST second; a third character
  // other than 1 or 2 leaves one name.
  if (header.size() > 2 && (header[2] == u'1' || header[2] == u'2')) {
    header[2] = header[2] == u'1' ? u'2' : u'1';
    names.push_back(header + extension);
  }
  return names;
}
