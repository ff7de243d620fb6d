/*
 * Answers the host's questions about the format and turns a file specifier into a read file. Calls
 * that may throw run inside guards that give a plain failure answer instead, except that opening a
 * read file lets the host's own exception out. Identifying and opening do not depend on each
 * other: identifyFile opens a stream of its own and closes it again, and openReadFile does not ask
 * it first.
 */
#include "DoqFormatCodec.h"

#include <memory>

#include "DoqHeaderReader.h"
#include "DoqPropertyNames.h"
#include "DoqReadFile.h"
#include "HostCallGuard.h"
#include "LumenoStreamFunctions.h"
#include "PluginApiVersion.h"
#include "ResourceStrings.h"

namespace {

const int kCodecMajorVersion = 1;
const int kCodecMinorVersion = 1;
const int kCodecBuild = 106;

enum : unsigned {
  kFormatName = 16100,
  kFormatDescription = 16101,
  kFormatRemark = 16102,
  kFirstFormatString = 16103,
};

bool loadString(unsigned id, Velim::StringBuffer &out) {
  return PluginFrame::guardHostCall(false, [&] { return loadResourceString(id, out); });
}

}  // namespace

int DoqFormatCodec::getCodecVersion(int &major, int &minor, int &build) {
  major = kCodecMajorVersion;
  minor = kCodecMinorVersion;
  build = kCodecBuild;
  return build;
}

void DoqFormatCodec::getApiVersion(int &major, int &minor) {
  major = pluginApiMajorVersion;
  minor = pluginApiMinorVersion;
}

bool DoqFormatCodec::checkFileAccess(const Velim::FileSpecifier &file) {
  return PluginFrame::guardHostCall(false, [&] { return canCreateFile(file); });
}

// Identifiers 2 to 6 are accepted whatever the name; identifier 0 asks by name, and a null name is
// refused before it is dereferenced.
bool DoqFormatCodec::supportsProperty(int identifier, const Velim::StringBuffer *name) {
  if (identifier >= 2 && identifier <= 6) return true;
  if (identifier != 0 || !name) return false;
  return PluginFrame::guardHostCall(
      false, [&] { return propertyNameMatches(*name); }, PluginFrame::noAnswerFails);
}

// Index 0 is resource 16103; index 4, the last of the five that numFormatStrings announces, is
// 16107.
bool DoqFormatCodec::getFormatString(int index, Velim::StringBuffer &out) {
  return loadString(kFirstFormatString + static_cast<unsigned>(index), out);
}

bool DoqFormatCodec::getFormatName(Velim::StringBuffer &out) { return loadString(kFormatName, out); }

bool DoqFormatCodec::getFormatDescription(Velim::StringBuffer &out) { return loadString(kFormatDescription, out); }

bool DoqFormatCodec::getFormatRemark(Velim::StringBuffer &out) { return loadString(kFormatRemark, out); }

int DoqFormatCodec::identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *) {
  constexpr int kDoq = 0, kOther = 2;
  // A file that cannot be opened makes the stream throw the host's exception: not a DOQ file.
  return PluginFrame::guardHostCall(
      kOther,
      [&] {
        // Turned down before any file is opened.
        if (file.isUnavailable() || file.string().numDataBytes() <= 1) return kOther;
        auto stream = std::make_unique<LumenoStreamIo>(file);
        int answer = kOther;
        // Rows beyond the stream's positions could not be read: such a file is not taken at all.
        if (stream->selectMode(Velim::DataStreamInterface::ModeRead) && !stream->isBeyondPositions() &&
            DoqHeaderReader(stream.get()).scan())
          answer = kDoq;
        stream->close();
        return answer;
      },
      PluginFrame::identifyFailed);
}

Velim::ReadImageFileInterface *DoqFormatCodec::openReadFile(const Velim::FileSpecifier &file,
                                                            Velim::FindFileInterface *finder) {
  // A null set has two causes that `built` tells apart: an iterator that failed to build ends the
  // call with null, while one without properties is dropped and the read file is made without a
  // set.
  std::unique_ptr<Velim::CorrelationPropertySetIterator> correlations;
  const bool built = PluginFrame::guardHostCall(false, [&] {
    correlations = std::make_unique<Velim::CorrelationPropertySetIterator>(0, this, file, finder);
    if (correlations->numProperties() <= 0) correlations.reset();
    return true;
  });
  if (!built) return nullptr;
  // A file that cannot be opened: the stream's host exception reaches the caller, which tells a missing
  // file from an unreadable one by it. The set goes with the half-built read file.
  return PluginFrame::guardHostCallPassingHostException<Velim::ReadImageFileInterface *>(
      nullptr, [&] { return new DoqReadFile(this, file, std::move(correlations)); });
}

Velim::ReadImageFileInterface *DoqFormatCodec::openReadFile(const Velim::FileSpecifier &file) {
  return openReadFile(file, nullptr);
}

// The new read file is opened from a copy of the specifier, without a finder, and the given file
// stays as it is. This guard encloses openReadFile, so a host exception let out there meets it
// before it could reach the caller.
Velim::ReadImageFileInterface *DoqFormatCodec::reopenReadFile(Velim::ReadImageFileInterface *file) {
  return PluginFrame::guardHostCall<Velim::ReadImageFileInterface *>(nullptr, [&]() -> Velim::ReadImageFileInterface * {
    if (!file) return nullptr;
    const Velim::FileSpecifier copy = file->getFileSpecifier();
    return openReadFile(copy);
  });
}

// The leading :: picks the free function; without it the name would resolve to this member, which
// would call itself without end.
bool DoqFormatCodec::propertyNameFor(int index, Velim::StringBuffer &out) {
  return PluginFrame::guardHostCall(false, [&] { return ::propertyNameFor(index, out); });
}
