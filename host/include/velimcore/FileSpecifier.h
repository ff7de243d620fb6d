// The host's name of a file: a wide (UTF-16) path text and an availability flag.
#pragma once

#include <string>

#include "velimcore/StringBuffer.h"

namespace Velim {

class VELIM_API FileSpecifier {
 public:
  // No path at all (a null text).
  FileSpecifier();
  // The text is kept as wide text; a single-byte or multibyte text is converted.
  explicit FileSpecifier(const StringBuffer &path);
  // A terminated wide path; the empty text gives a 2-byte empty path.
  explicit FileSpecifier(const char16_t *path);
  FileSpecifier(const FileSpecifier &other);
  FileSpecifier &operator=(const FileSpecifier &other);
  virtual ~FileSpecifier();

  // The path; its data() is a terminated UTF-16 text (or null for no path).
  const StringBuffer &string() const { return path_; }
  // A file the host knows of but cannot reach now (the test setter marks one).
  bool isUnavailable() const { return unavailable_; }
  void setUnavailable(bool unavailable) { unavailable_ = unavailable; }

  // Host-side conveniences.
  std::string utf8() const { return path_.utf8(); }
  static FileSpecifier fromUtf8(const std::string &path);

 private:
  StringBuffer path_;
  bool unavailable_;
};

}  // namespace Velim
