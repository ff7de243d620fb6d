#include "FastExplanation.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "FASTDataSet.h"
#include "FASTFileName.h"
#include "FASTFormatCodec.h"
#include "FASTPath.h"
#include "StreamLimit.h"
#include "velimcore/DefaultFindFile.h"

namespace {

const char plugin[] = "fastcodec.so";

std::u16string wide(const std::string &text) { return Velim::StringBuffer::fromUtf8(text).utf16(); }
std::string narrow(const std::u16string &text) { return Velim::StringBuffer::fromUtf16(text).utf8(); }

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

std::string expectedText(long long smallest, long long largest) {
  const std::string upTo = largest == smallest ? std::string() : " to " + std::to_string(largest);
  return " (" + std::to_string(smallest) + upTo + " bytes are expected)";
}

}  // namespace

std::string fastNotTakenReason(const std::string &path) {
  const Velim::FileSpecifier given = Velim::FileSpecifier::fromUtf8(path);
  FASTPath parts;
  if (!parts.split(given)) {
    const size_t folder = FASTPath::folderLength(given);
    if (folder <= FASTPath::kLongestFolder || !namesFastFile(wide(std::filesystem::path(path).stem().string())))
      return std::string();
    return "its folder, as given, has " + std::to_string(folder) + " characters; FAST products are found only in " +
           "folders of up to " + std::to_string(FASTPath::kLongestFolder);
  }
  const std::u16string stem(parts.fname);
  if (stem.size() < 4 || namesFastFile(stem)) return std::string();
  const std::u16string suffix = stem.substr(stem.size() - 4);
  std::u16string upper = suffix;
  for (char16_t &c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if (!namesFastFile(stem.substr(0, stem.size() - 4) + upper)) return std::string();
  return "the name ends in " + narrow(suffix) + ", and " + plugin + " takes FAST files by upper-case suffixes only (" +
         narrow(upper) + ")";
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
  const FASTDataSet data(&locator, header, kind);
  const AdmHeader &adm = data.adm();
  long long smallest = 0, largest = 0;
  adm.expectedBandSizes(smallest, largest);
  std::string list;
  bool wrongSize = false, beyond = false;
  for (int i = 0; i < adm.bandCount(); ++i) {
    const std::string name = adm.band(i).file.utf8(), found = locator.found(name);
    struct stat info;
    if (found.empty() || stat(found.c_str(), &info) != 0) {
      list += (list.empty() ? "" : ", ") + name + " is not found";
      continue;
    }
    // A FIFO or a device reads as an empty file to the codec, whose size check then refuses it.
    if (!S_ISREG(info.st_mode)) {
      list += (list.empty() ? "" : ", ") + name + " is not a regular file";
      continue;
    }
    const bool tooLarge = isBeyondStreamPositions(found);
    if (!tooLarge && adm.isExpectedBandSize(info.st_size)) continue;
    list += (list.empty() ? "" : ", ") + name + " has " + std::to_string(info.st_size) + " bytes";
    (tooLarge ? beyond : wrongSize) = true;
  }
  return list + (wrongSize ? expectedText(smallest, largest) : std::string()) +
         (beyond ? "; " + streamLimit(plugin) : std::string());
}
