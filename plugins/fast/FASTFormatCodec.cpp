#include "FASTFormatCodec.h"

#include <string>

#include "FASTDataSet.h"
#include "FASTReadFile.h"
#include "FASTStrings.h"
#include "HostCallGuard.h"
#include "LumenoStreamFunctions.h"
#include "PluginApiVersion.h"
#include "ResourceStrings.h"
#include "win32layer.h"

namespace {

const int kCodecMajorVersion = 1;
const int kCodecMinorVersion = 0;
const int kCodecBuild = 106;

bool opensForReading(const Velim::FileSpecifier &file) {
  LumenoStreamIo *stream = openReadStream(file);
  closeStream(stream);
  return stream != nullptr;
}

// A band file name from a header may only name a file in the header's folder.
bool isPlainFileName(const char16_t *name) {
  if (!name || !*name) return false;
  const std::u16string text(name);
  if (text == u"." || text == u"..") return false;
  return text.find_first_of(u"/\\:") == std::u16string::npos;
}

struct SplitPath {
  WCHAR drive[_MAX_DRIVE];
  WCHAR dir[_MAX_DIR];
  WCHAR fname[_MAX_FNAME];
};

bool splitPath(const Velim::FileSpecifier &file, SplitPath &parts) {
  const auto *path = static_cast<const WCHAR *>(file.string().data());
  return path &&
         _wsplitpath_s(path, parts.drive, _MAX_DRIVE, parts.dir, _MAX_DIR, parts.fname, _MAX_FNAME, nullptr, 0) == 0;
}

// The path from drive, folder, name and extension, when it stays within the path limit.
bool joinPath(const SplitPath &parts, const char16_t *name, const char16_t *ext, Velim::FileSpecifier &out) {
  WCHAR full[_MAX_PATH];
  if (_wmakepath_s(full, _MAX_PATH, parts.drive, parts.dir, name, ext) != 0) return false;
  out = Velim::FileSpecifier(full);
  return true;
}

}  // namespace

FASTFormatCodec::FASTFormatCodec() : finder_(nullptr) {}

FASTFormatCodec::~FASTFormatCodec() = default;

int FASTFormatCodec::getCodecVersion(int &major, int &minor, int &build) {
  major = kCodecMajorVersion;
  minor = kCodecMinorVersion;
  build = kCodecBuild;
  return build;
}

void FASTFormatCodec::getApiVersion(int &major, int &minor) {
  major = pluginApiMajorVersion;
  minor = pluginApiMinorVersion;
}

int FASTFormatCodec::isReadSupported() { return 1; }

bool FASTFormatCodec::checkFileAccess(const Velim::FileSpecifier &file) {
  return PluginFrame::guardHostCall(false, [&] { return opensForReading(file); });
}

int FASTFormatCodec::isMultiFrame() { return 1; }

int FASTFormatCodec::isMultiFile() { return 1; }

int FASTFormatCodec::hasReservedFeature() { return 0; }

bool FASTFormatCodec::supportsOption(int option) { return option >= 2 && option <= 4; }

bool FASTFormatCodec::supportsProperty(int identifier, const Velim::StringBuffer *name) {
  if (identifier == 7 || identifier == 14) return true;
  if (identifier != 0 || !name) return false;
  return PluginFrame::guardHostCall(false, [&] {
    for (int index = FASTStrings::kFirstIndex; index <= FASTStrings::kLastIndex; ++index) {
      Velim::StringBuffer text;
      if (propertyNameFor(index, text) && stringsEqual(*name, text)) return true;
    }
    return false;
  });
}

int FASTFormatCodec::numFormatStrings() { return 1; }

bool FASTFormatCodec::getFormatString(int, Velim::StringBuffer &out) {
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(FASTStrings::kFormatString, out); });
}

bool FASTFormatCodec::getFormatName(Velim::StringBuffer &out) {
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(FASTStrings::kFormatName, out); });
}

bool FASTFormatCodec::getFormatDescription(Velim::StringBuffer &out) {
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(FASTStrings::kFormatDescription, out); });
}

bool FASTFormatCodec::getFormatRemark(Velim::StringBuffer &out) {
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(FASTStrings::kFormatRemark, out); });
}

int FASTFormatCodec::identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *finder) {
  return PluginFrame::guardHostCall(static_cast<int>(FASTDataSet::BadHeader), [&] {
    if (file.isUnavailable() || file.string().numDataBytes() <= 1 || !opensForReading(file))
      return static_cast<int>(FASTDataSet::BadHeader);
    finder_ = finder;
    Velim::FileSpecifier header;
    int kind = 0;
    if (!locateHeader(file, header, kind)) return static_cast<int>(FASTDataSet::BadHeader);
    return FASTDataSet(this, header, kind).getStatus();
  });
}

bool FASTFormatCodec::isWriteSupported() { return false; }

Velim::ReadImageFileInterface *FASTFormatCodec::openReadFile(const Velim::FileSpecifier &file,
                                                             Velim::FindFileInterface *finder) {
  finder_ = finder;
  return openReadFile(file);
}

// The read file throws the host's exception when the product cannot be opened; the host sees null.
Velim::ReadImageFileInterface *FASTFormatCodec::openReadFile(const Velim::FileSpecifier &file) {
  return PluginFrame::guardHostCall<Velim::ReadImageFileInterface *>(nullptr,
                                                                     [&] { return new FASTReadFile(this, file); });
}

void *FASTFormatCodec::openWriteFile(const Velim::FileSpecifier &) { return nullptr; }

Velim::ReadImageFileInterface *FASTFormatCodec::reopenReadFile(Velim::ReadImageFileInterface *file) {
  if (!file) return nullptr;
  return PluginFrame::guardHostCall<Velim::ReadImageFileInterface *>(nullptr, [&] {
    const Velim::FileSpecifier copy = file->getFileSpecifier();
    return openReadFile(copy);
  });
}

bool FASTFormatCodec::propertyNameFor(int index, Velim::StringBuffer &out) {
  const unsigned id = FASTStrings::nameFor(index);
  if (id == 0 || index == 2) return false;
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(id, out); });
}

bool FASTFormatCodec::locateHeader(const Velim::FileSpecifier &given, Velim::FileSpecifier &header, int &kind) {
  SplitPath parts;
  if (!splitPath(given, parts)) return false;
  std::u16string stem(parts.fname);
  const size_t n = stem.size();
  if (n < 4 || stem[n - 4] != u'_') return false;
  const char16_t c1 = stem[n - 3], c2 = stem[n - 2], c3 = stem[n - 1];
  const std::u16string suffix = stem.substr(n - 3);
  const char16_t *headerSuffix = nullptr;
  if (c1 == u'B' && c3 == u'0' && c2 != u'8') {
    kind = KindHRF;
    headerSuffix = u"HRF";
  } else if (c1 == u'B' && c2 == u'6' && (c3 == u'1' || c3 == u'2')) {
    kind = KindHTM;
    headerSuffix = u"HTM";
  } else if ((c1 == u'B' && c2 == u'8' && c3 == u'0') || suffix == u"MTL") {
    kind = KindHPN;
    headerSuffix = u"HPN";
  } else if (suffix == u"HRF" || suffix == u"HTM" || suffix == u"HPN") {
    kind = suffix == u"HRF" ? KindHRF : suffix == u"HTM" ? KindHTM : KindHPN;
    header = given;
    return true;
  } else {
    return false;
  }
  stem.replace(n - 3, 3, headerSuffix);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      if (stem[2] == u'1')
        stem[2] = u'2';
      else if (stem[2] == u'2')
        stem[2] = u'1';
    }
    const std::u16string name = stem + u".FST";
    if (finder_ && finder_->findFile(this, given, Velim::FileSpecifier(name.c_str()), header) &&
        opensForReading(header))
      return true;
    Velim::FileSpecifier built;
    if (joinPath(parts, stem.c_str(), u"FST", built) && opensForReading(built)) {
      header = built;
      return true;
    }
  }
  return false;
}

bool FASTFormatCodec::locateBandFile(const Velim::FileSpecifier &bandName, const Velim::FileSpecifier &header,
                                     Velim::FileSpecifier &out) {
  const auto *name = static_cast<const char16_t *>(bandName.string().data());
  if (bandName.string().characterType() != Velim::StringBuffer::Wide || !isPlainFileName(name)) return false;
  if (finder_ && finder_->findFile(this, header, bandName, out) && opensForReading(out)) return true;
  SplitPath parts;
  Velim::FileSpecifier built;
  if (!splitPath(header, parts) || !joinPath(parts, name, nullptr, built) || !opensForReading(built)) return false;
  out = built;
  return true;
}

bool FASTFormatCodec::stringsEqual(const Velim::StringBuffer &a, const Velim::StringBuffer &b) {
  const auto singleByte = [](int type) {
    return type == Velim::StringBuffer::SingleByte || type == Velim::StringBuffer::MultiByte;
  };
  if (!a.data() || !b.data()) return false;
  if (singleByte(a.characterType()) && singleByte(b.characterType()))
    return _mbscmp(static_cast<const unsigned char *>(a.data()), static_cast<const unsigned char *>(b.data())) == 0;
  if (a.characterType() != Velim::StringBuffer::Wide || b.characterType() != Velim::StringBuffer::Wide) return false;
  const auto *x = static_cast<const char16_t *>(a.data());
  const auto *y = static_cast<const char16_t *>(b.data());
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return *x == *y;
}
