#include "FastFolderLimit.h"

#include <regex>

#include "Utf16Length.h"

namespace {

const size_t longestFolder = 254;

}  // namespace

std::string fastFolderTooLong(const std::string &given) {
  // The suffixes by which the codec tells a header and a band file, before any extension.
  static const std::regex fastName("(.*/)?[^/]*_(B[0-9]0|B6[12]|MTL|HRF|HTM|HPN)(\\.[^/.]*)?");
  std::smatch match;
  if (!std::regex_match(given, match, fastName) || !match[1].matched) return std::string();
  const size_t folder = utf16Length(match[1].str()) - 1;
  if (folder <= longestFolder) return std::string();
  return "its folder, as given, has " + std::to_string(folder) + " characters; FAST products are found only in " +
         "folders of up to " + std::to_string(longestFolder);
}
