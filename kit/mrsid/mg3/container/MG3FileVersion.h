// The four version bytes of an MG3 file header (major, minor, revision, letter), with the reading and
// writing of the 8-byte header that carries them after the "msid" magic.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "QVStatus.h"

namespace Quovane {

class MG3FileVersion {
 public:
  // 3, 0, 26, 't': the version this kit writes.
  MG3FileVersion();
  MG3FileVersion(uint8_t major, uint8_t minor, uint8_t revision, uint8_t letter);
  // Version 3.0.26 with the given letter ('o', 'q', 'r', 's' or 't' in the files of the format).
  static MG3FileVersion withLetter(char letter);

  // Reads the file header at the stream's position; leaves the stream just past it.
  QVStatusCode read(QVIOStreamInf &stream);
  QVStatusCode write(QVIOStreamInf &stream) const;

  bool operator==(const MG3FileVersion &other) const;
  bool operator!=(const MG3FileVersion &other) const { return !(*this == other); }
  // Same major, minor and revision, and a letter not below the other's (letters compare signed).
  bool isAtLeast(const MG3FileVersion &other) const;
  // Exactly 3.0.26 with that letter.
  bool is(char letter) const { return *this == withLetter(letter); }
  // "%d.%d.%d.%c" as a new array that the caller frees with delete[]; null when out of memory.
  char *toText() const;

  uint8_t getMajor() const { return major_; }
  uint8_t getMinor() const { return minor_; }
  uint8_t getRevision() const { return revision_; }
  uint8_t getLetter() const { return letter_; }

 private:
  bool isAccepted() const;

  uint8_t major_, minor_, revision_, letter_;
};

}  // namespace Quovane
