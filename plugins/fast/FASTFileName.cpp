#include "FASTFileName.h"

#include "FASTFormatCodec.h"

FASTFileName::Role FASTFileName::classify(const std::u16string &stem, int &kind, const char16_t *&headerSuffix) {
  const size_t n = stem.size();
  headerSuffix = nullptr;
  if (n < 4 || stem[n - 4] != u'_') return NotFast;
  const char16_t c1 = stem[n - 3], c2 = stem[n - 2], c3 = stem[n - 1];
  const std::u16string suffix = stem.substr(n - 3);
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
