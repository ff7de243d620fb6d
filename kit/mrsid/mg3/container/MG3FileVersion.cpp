/*
 * Reads, writes and compares the four version bytes that follow the magic in the 8-byte file
 * header. Reading accepts only 3.0.26 with a letter up to 't', while writing puts out whatever the
 * object holds, without that check.
 */
#include "mg3/container/MG3FileVersion.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "interface/MrSIDMagic.h"

namespace Quovane {

MG3FileVersion::MG3FileVersion() : MG3FileVersion(3, 0, 26, 't') {}

MG3FileVersion::MG3FileVersion(uint8_t major, uint8_t minor, uint8_t revision, uint8_t letter)
    : major_(major), minor_(minor), revision_(revision), letter_(letter) {}

MG3FileVersion MG3FileVersion::withLetter(char letter) {
  return MG3FileVersion(3, 0, 26, static_cast<uint8_t>(letter));
}

QVStatusCode MG3FileVersion::read(QVIOStreamInf &stream) {
  uint8_t header[8];
  if (stream.read(header, sizeof header) != sizeof header) return QV_STATUS_MG3_READ_FAILED;
  if (std::memcmp(header, kMrSIDMagic, sizeof kMrSIDMagic) != 0) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  // The fields are set before the check, so after an unsupported version the object still holds
  // the file's bytes and can report them.
  major_ = header[4];
  minor_ = header[5];
  revision_ = header[6];
  letter_ = header[7];
  return isAccepted() ? QV_STATUS_SUCCESS : QV_STATUS_MG3_UNSUPPORTED_FORMAT;
}

QVStatusCode MG3FileVersion::write(QVIOStreamInf &stream) const {
  uint8_t header[8] = {0, 0, 0, 0, major_, minor_, revision_, letter_};
  std::memcpy(header, kMrSIDMagic, sizeof kMrSIDMagic);
  return stream.write(header, sizeof header) == sizeof header ? QV_STATUS_SUCCESS : QV_STATUS_MG3_WRITE_FAILED;
}

bool MG3FileVersion::isAccepted() const {
  return major_ == 3 && minor_ == 0 && revision_ == 26 && static_cast<int8_t>(letter_) <= 't';
}

bool MG3FileVersion::operator==(const MG3FileVersion &other) const {
  return major_ == other.major_ && minor_ == other.minor_ && revision_ == other.revision_ && letter_ == other.letter_;
}

// Only the letter is ordered; the numbers must match. So 3.0.26.s is at least 3.0.26.q, but
// 3.1.0.a is not.
bool MG3FileVersion::isAtLeast(const MG3FileVersion &other) const {
  return major_ == other.major_ && minor_ == other.minor_ && revision_ == other.revision_ &&
         static_cast<int8_t>(letter_) >= static_cast<int8_t>(other.letter_);
}

char *MG3FileVersion::toText() const {
  // Three numbers of at most three digits, three dots, the letter and the terminator.
  const size_t size = 3 * 3 + 3 + 1 + 1;
  char *text = new (std::nothrow) char[size];
  // The longest text, such as 255.255.255.t, has 13 characters and fills the 14 bytes with its
  // terminator.
  if (text) std::snprintf(text, size, "%d.%d.%d.%c", major_, minor_, revision_, static_cast<char>(letter_));
  return text;
}

}  // namespace Quovane
