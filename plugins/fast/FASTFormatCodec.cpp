/*
 * Recognises a product from one of its files and opens read files on it. Identifying and opening
 * both lead to locateHeader, which classifies the name and tries candidate headers, first through
 * the host's finder and then beside the given file; read files come back to locateBandFile, which
 * searches for bands in the same order. Both look-ups share finder_, a borrowed pointer that has
 * to be stored before they run and stay valid for as long as they may use it. Host calls that load
 * strings or touch files run inside guardHostCall with a fallback answer.
 */
#include "FASTFormatCodec.h"

#include <string>

#include "FASTDataSet.h"
#include "FASTFileName.h"
#include "FASTPath.h"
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

// Tests by really opening the file. The stream is closed before returning, and afterwards the
// pointer is only compared with null.
bool opensForReading(const Velim::FileSpecifier &file) {
  LumenoStreamIo *stream = openReadStream(file);
  closeStream(stream);
  return stream != nullptr;
}

// The look-ups of a file's candidate names: those that are not there leave their last error, which is
// no failure of the call once one of them is found.
class CandidateProbes {
 public:
  bool found() const {
    SetLastError(before_);
    return true;
  }

 private:
  // Taken when the object is built, so it has to be declared before the first look-up. Only
  // found() puts the value back; when no candidate opens, the last error of the look-ups stays.
  const DWORD before_ = GetLastError();
};

// A band file name from a header may only name a file in the header's folder.
bool isPlainFileName(const char16_t *name) {
  if (!name || !*name) return false;
  const std::u16string text(name);
  if (text == u"." || text == u"..") return false;
  // The colon is refused as well as both slashes, so a drive prefix such as C:x doesn't pass as a
  // plain name.
  return text.find_first_of(u"/\\:") == std::u16string::npos;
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
  // These two identifiers are accepted whatever the name is; identifier 0 is decided by the name
  // alone, which therefore can't be null.
  if (identifier == 7 || identifier == 14) return true;
  if (identifier != 0 || !name) return false;
  return PluginFrame::guardHostCall(
      false,
      [&] {
        // An index without a display name, such as 2, makes propertyNameFor return false and the
        // search simply moves on.
        for (int index = FASTStrings::kFirstIndex; index <= FASTStrings::kLastIndex; ++index) {
          Velim::StringBuffer text;
          if (propertyNameFor(index, text) && stringsEqual(*name, text)) return true;
        }
        return false;
      },
      PluginFrame::noAnswerFails);
}

int FASTFormatCodec::numFormatStrings() { return 1; }

// The index is ignored, since numFormatStrings reports a single string.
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
  return PluginFrame::guardHostCall(
      static_cast<int>(FASTDataSet::BadHeader),
      [&] {
        if (file.isUnavailable() || file.string().numDataBytes() <= 1 || !opensForReading(file))
          return static_cast<int>(FASTDataSet::BadHeader);
        // Stored before locateHeader, which reads finder_. It stays set after this call, so a
        // later openReadFile without a finder argument still searches with it.
        finder_ = finder;
        Velim::FileSpecifier header;
        int kind = 0;
        if (!locateHeader(file, header, kind)) return static_cast<int>(FASTDataSet::BadHeader);
        // The data set is a temporary, built just for its status; opening the file later builds
        // another one.
        return FASTDataSet(this, header, kind).getStatus();
      },
      PluginFrame::identifyFailed);
}

bool FASTFormatCodec::isWriteSupported() { return false; }

Velim::ReadImageFileInterface *FASTFormatCodec::openReadFile(const Velim::FileSpecifier &file,
                                                             Velim::FindFileInterface *finder) {
  // Replaces the finder of any earlier call, even with null, in which case the look-ups rely on
  // the folder alone. The overload without a finder leaves the stored one in place.
  finder_ = finder;
  return openReadFile(file);
}

// The read file throws the host's exception when the product cannot be opened; the host sees null.
Velim::ReadImageFileInterface *FASTFormatCodec::openReadFile(const Velim::FileSpecifier &file) {
  return PluginFrame::guardHostCall<Velim::ReadImageFileInterface *>(nullptr,
                                                                     [&] { return new FASTReadFile(this, file); });
}

void *FASTFormatCodec::openWriteFile(const Velim::FileSpecifier &) { return nullptr; }

// Opens a second, independent read file on the same path, using the finder stored last. The file
// passed in is neither closed nor deleted here.
Velim::ReadImageFileInterface *FASTFormatCodec::reopenReadFile(Velim::ReadImageFileInterface *file) {
  return PluginFrame::guardHostCall<Velim::ReadImageFileInterface *>(nullptr, [&]() -> Velim::ReadImageFileInterface * {
    if (!file) return nullptr;
    const Velim::FileSpecifier copy = file->getFileSpecifier();
    return openReadFile(copy);
  });
}

bool FASTFormatCodec::propertyNameFor(int index, Velim::StringBuffer &out) {
  const unsigned id = FASTStrings::nameFor(index);
  // An id of 0 means that the index has no string. Index 2 is refused separately, whatever id it
  // has.
  if (id == 0 || index == 2) return false;
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(id, out); });
}

// Sets kind for a header as well as for a file that points to one. The header argument counts only
// when the result is true, because the finder is handed it directly and may have written a
// candidate that then failed to open.
bool FASTFormatCodec::locateHeader(const Velim::FileSpecifier &given, Velim::FileSpecifier &header, int &kind) {
  FASTPath parts;
  if (!parts.split(given)) return false;
  const char16_t *headerSuffix = nullptr;
  const std::u16string givenStem(parts.fname);
  const FASTFileName::Role role = FASTFileName::classify(givenStem, kind, headerSuffix);
  if (role == FASTFileName::NotFast) return false;
  if (role == FASTFileName::IsHeader) {
    // A header given directly is taken as it is, without a test that it opens.
    header = given;
    return true;
  }
  const CandidateProbes probes;
  // Both places are tried for one name before the next name gets its turn, so a header with the
  // unchanged third character wins over the swapped one wherever it lies.
  for (const std::u16string &name : FASTFileName::headerNames(givenStem, headerSuffix)) {
    if (finder_ && finder_->findFile(this, given, Velim::FileSpecifier(name.c_str()), header) &&
        opensForReading(header))
      return probes.found();
    Velim::FileSpecifier built;
    // The extension is null because the names from headerNames already end in .FST; the drive and
    // folder are those of the given file.
    if (parts.join(name.c_str(), nullptr, built) && opensForReading(built)) {
      header = built;
      return probes.found();
    }
  }
  return false;
}

bool FASTFormatCodec::locateBandFile(const Velim::FileSpecifier &bandName, const Velim::FileSpecifier &header,
                                     Velim::FileSpecifier &out) {
  const auto *name = static_cast<const char16_t *>(bandName.string().data());
  // The type test has to come first: isPlainFileName reads the data as 16-bit units, which holds
  // only for a wide string.
  if (bandName.string().characterType() != Velim::StringBuffer::Wide || !isPlainFileName(name)) return false;
  const CandidateProbes probes;
  if (finder_ && finder_->findFile(this, header, bandName, out) && opensForReading(out)) return probes.found();
  FASTPath parts;
  Velim::FileSpecifier built;
  // The joined path goes into a local, so this fallback changes out only once the file has opened.
  if (!parts.split(header) || !parts.join(name, nullptr, built) || !opensForReading(built)) return false;
  out = built;
  return probes.found();
}

bool FASTFormatCodec::stringsEqual(const Velim::StringBuffer &a, const Velim::StringBuffer &b) {
  const auto singleByte = [](int type) {
    return type == Velim::StringBuffer::SingleByte || type == Velim::StringBuffer::MultiByte;
  };
  // A buffer without data equals nothing, not even another one without data.
  if (!a.data() || !b.data()) return false;
  if (singleByte(a.characterType()) && singleByte(b.characterType()))
    return _mbscmp(static_cast<const unsigned char *>(a.data()), static_cast<const unsigned char *>(b.data())) == 0;
  if (a.characterType() != Velim::StringBuffer::Wide || b.characterType() != Velim::StringBuffer::Wide) return false;
  const auto *x = static_cast<const char16_t *>(a.data());
  const auto *y = static_cast<const char16_t *>(b.data());
  // Stops at the first difference or at the end of x, so neither text is read past its terminator.
  // For "ab" and "abc" it stops at the end of x, and the last comparison of 0 with 'c' gives
  // false.
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return *x == *y;
}
