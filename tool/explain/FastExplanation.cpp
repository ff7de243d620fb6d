/*
 * Explains a refused FAST product by putting its name and header through the codec's own classes
 * again. fastNotTakenReason starts from the name (path split, suffix class, suffix in upper case)
 * and reads the file as a header only when the name explains nothing. fastBandFilesReason lets the
 * codec find the header, has FASTDataSet look up the band files through a RecordingLocator, and
 * then checks each recorded path on disk. An empty string means that no cause was found.
 */
#include "FastExplanation.h"

#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <vector>

#include "Counted.h"
#include "FASTDataSet.h"
#include "FASTFileName.h"
#include "FASTFormatCodec.h"
#include "FASTPath.h"
#include "FileStatus.h"
#include "StreamLimit.h"
#include "velimcore/DefaultFindFile.h"

namespace {

const char plugin[] = "fastcodec.so";

std::u16string wide(const std::string &text) { return Velim::StringBuffer::fromUtf8(text).utf16(); }
std::string narrow(const std::u16string &text) { return Velim::StringBuffer::fromUtf16(text).utf8(); }

// Only the class counts here; the kind and the header suffix that classify also fills are dropped.
bool namesFastFile(const std::u16string &stem) {
  int kind = 0;
  const char16_t *headerSuffix = nullptr;
  return FASTFileName::classify(stem, kind, headerSuffix) != FASTFileName::NotFast;
}

// The codec's band file lookups as the header's validation makes them, with what each found.
class RecordingLocator : public FASTBandLocator {
 public:
  explicit RecordingLocator(FASTFormatCodec &codec) : codec_(codec) {}
  bool locateBandFile(const Velim::FileSpecifier &bandName, const Velim::FileSpecifier &header,
                      Velim::FileSpecifier &out) override {
    const bool found = codec_.locateBandFile(bandName, header, out);
    // The key is the band's name as the lookup was given it, so that fastBandFilesReason can ask
    // with the same text. A failed lookup is kept as an empty path, which is also what found()
    // answers for a name that was never looked up.
    found_[bandName.utf8()] = found ? out.utf8() : std::string();
    return found;
  }
  // Empty when the band file was not found.
  std::string found(const std::string &bandName) const {
    const auto entry = found_.find(bandName);
    return entry == found_.end() ? std::string() : entry->second;
  }

 private:
  FASTFormatCodec &codec_;
  std::map<std::string, std::string> found_;
};

// "link/", or "the current folder" for a file named without one: where the codec looks for the files a
// file names.
std::string folderText(const FASTPath &parts) {
  const std::string folder = narrow(std::u16string(parts.drive) + parts.dir);
  return folder.empty() ? "the current folder" : folder;
}

// Why a band or _MTL file's product is not found: its header is not in its folder, or is there with an
// extension in another case.
std::string headerNotFound(const FASTPath &parts, const std::u16string &stem, const char16_t *headerSuffix) {
  // The message names the first candidate, so the list must not be empty; the search below tries
  // all of them.
  const std::vector<std::u16string> names = FASTFileName::headerNames(stem, headerSuffix);
  std::string text = "its header " + narrow(names.front()) + " is not found in " + folderText(parts);
  const std::string folder = narrow(std::u16string(parts.drive) + parts.dir);
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and the plain "not found" text is returned.
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string there = entry.path().filename().string();
    // Only an entry that differs from a candidate in the case of its letters is reported; one that
    // matches exactly is passed over, as case would not explain the failure.
    for (const std::u16string &name : names)
      if (there != narrow(name) && strcasecmp(there.c_str(), narrow(name).c_str()) == 0)
        return text + ", where there is " + there + ": " + plugin + " finds a header by the upper-case extension ." +
               narrow(FASTFileName::kHeaderExtension) + " only";
  }
  return text;
}

// Bounds 288 and 299 give " (288 to 299 bytes are expected)"; equal bounds of 288 give " (288
// bytes are expected)".
std::string expectedText(long long smallest, long long largest) {
  const std::string upTo = largest == smallest ? std::string() : " to " + std::to_string(largest);
  return " (" + std::to_string(smallest) + upTo + " bytes are expected)";
}

}  // namespace

std::string fastNotTakenReason(const std::string &path) {
  const Velim::FileSpecifier given = Velim::FileSpecifier::fromUtf8(path);
  FASTPath parts;
  // A path that does not split is explained only when its folder is over the limit and its stem is
  // that of a FAST file. The stem comes from std::filesystem here, since the failed split leaves
  // no parts to use.
  if (!parts.split(given)) {
    const size_t folder = FASTPath::folderLength(given);
    if (folder <= FASTPath::kLongestFolder || !namesFastFile(wide(std::filesystem::path(path).stem().string())))
      return std::string();
    return "its folder, as given, has " + std::to_string(folder) + " characters; FAST products are found only in " +
           "folders of up to " + std::to_string(FASTPath::kLongestFolder);
  }
  const std::u16string stem(parts.fname);
  int kind = 0;
  const char16_t *headerSuffix = nullptr;
  const FASTFileName::Role role = FASTFileName::classify(stem, kind, headerSuffix);
  // Names that classify as FAST leave in these two steps, so what follows deals only with names
  // that the codec does not count as FAST. headerSuffix is used only for the role that points to a
  // header.
  if (role == FASTFileName::PointsToHeader) return headerNotFound(parts, stem, headerSuffix);
  if (role != FASTFileName::NotFast) return std::string();
  // Classifying a second time with the suffix in upper case tells a name that is wrong in case
  // only from one that is no FAST name at all: _hrf is tried as _HRF.
  const std::u16string upper = FASTFileName::withUpperCaseSuffix(stem);
  if (namesFastFile(upper))
    return "the name ends in " + narrow(FASTFileName::suffixOf(stem)) + ", and " + plugin +
           " takes FAST files by upper-case suffixes only (" + narrow(FASTFileName::suffixOf(upper)) + ")";
  // Last, the content is tried as a header of kind HRF whatever the file is called. Any status but
  // BadHeader is taken to mean that the file holds a FAST header.
  FASTFormatCodec codec;
  if (FASTDataSet(&codec, given, FASTFormatCodec::KindHRF).getStatus() == FASTDataSet::BadHeader) return std::string();
  return std::string("the file holds a FAST header, but ") + plugin +
         " takes a header only by a name that ends in _HRF, _HTM or _HPN (upper case)";
}

std::string fastBandFilesReason(const std::string &path) {
  const Velim::FileSpecifier given = Velim::FileSpecifier::fromUtf8(path);
  Velim::DefaultFindFile finder;
  FASTFormatCodec codec;
  // Identifying keeps the finder, as the codec does while velim asks it.
  codec.identifyFile(given, &finder);
  Velim::FileSpecifier header;
  int kind = 0;
  if (!codec.locateHeader(given, header, kind)) return std::string();
  RecordingLocator locator(codec);
  // Building the data set validates the header, which sends the band lookups through the locator.
  // The locator has answers to give only after this line.
  const FASTDataSet data(&locator, header, kind);
  FASTPath headerParts;
  if (!headerParts.split(header)) return std::string();
  const AdmHeader &adm = data.adm();
  // The two bounds serve the message alone; whether a size is accepted is decided by
  // isExpectedBandSize.
  long long smallest = 0, largest = 0;
  adm.expectedBandSizes(smallest, largest);
  std::string list;
  bool wrongSize = false, beyond = false;
  for (int i = 0; i < adm.bandCount(); ++i) {
    const std::string name = adm.band(i).file.utf8(), found = locator.found(name);
    struct stat info;
    // A lookup that failed and a path whose status cannot be read are worded alike; in the second
    // case fileStatus has left the cause in the last error.
    if (found.empty() || !fileStatus(found, info)) {
      list += (list.empty() ? "" : ", ") + name + " is not found in " + folderText(headerParts);
      continue;
    }
    // A FIFO or a device reads as an empty file to the codec, whose size check then refuses it.
    if (!S_ISREG(info.st_mode)) {
      list += (list.empty() ? "" : ", ") + name + " is not a regular file";
      continue;
    }
    // A file beyond the stream's positions is listed even if its size would be accepted, which is
    // why this test comes before the size check.
    const bool tooLarge = isBeyondStreamPositions(found);
    if (!tooLarge && adm.isExpectedBandSize(info.st_size)) continue;
    list += (list.empty() ? "" : ", ") + name + " has " + counted(info.st_size, "byte");
    (tooLarge ? beyond : wrongSize) = true;
  }
  // The tails follow the whole list once, not each band. A band of 287 bytes where 288 to 299 are
  // expected sets wrongSize and brings the range; if the listed sizes are all beyond the stream,
  // only the limit is added. When every band passes, all three parts are empty.
  return list + (wrongSize ? expectedText(smallest, largest) : std::string()) +
         (beyond ? "; " + streamLimit(plugin) : std::string());
}
