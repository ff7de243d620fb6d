/*
 * Reads the start of a MrSID file without the codec, to explain in words why the codec does not
 * recognise it, or why it delivers no samples or rows. MrSidFile::read checks the magic and
 * version and, for generation 3, walks the packets to the first Header packet. Each of the three
 * reason functions reads the file afresh and tests the fields in a fixed order, the first match
 * giving the text; an empty string means that no reason was found.
 */
#include "MrSidFile.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

const char magic[] = "msid";
// An MG3 file whose first Header packet lies beyond this many packets is not looked into further.
const int packetsLookedAt = 100000;
const uint64_t wideningFlag = uint64_t(1) << 17;
// The flag bits an MG3 Header packet may carry (bits 1 to 5, 7, 15 and 16).
const uint64_t acceptedFlags = 0x180BE;
const int greyBands = 1, rgbBands = 3;
const uint8_t multibandSpace = 5, cmykSpace = 11;

// Puts the most significant byte first: the bytes 01 02 give 258. The count may be at most 8, the
// size of the result.
uint64_t bigEndian(const unsigned char *bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// A short read counts as a failure, so callers do not go on with a partly filled buffer.
bool readBytes(std::istream &in, unsigned char *bytes, int count) {
  return static_cast<bool>(in.read(reinterpret_cast<char *>(bytes), count));
}

// Maps a two-bit size code to a width in bytes: 0, 1 and 2 stand for themselves and 3 means 4.
int fieldWidth(int code) { return code == 3 ? 4 : code; }

// Walks the packets from offset 8 to the first Header packet (type 1) and reads its image information.
void readFirstHeader(std::istream &in, MrSidFile &file) {
  in.seekg(8);
  for (int packet = 0; packet < packetsLookedAt; ++packet) {
    unsigned char head[2];
    if (!readBytes(in, head, 2)) return;
    // Adds up the optional fields between the two leading bytes and the payload length. With
    // head[1] 0x5A and bit 0x40 of head[0] clear, the two size codes are 1 and 1 and bit 8 is set,
    // so 1 + 1 + 4 = 6 bytes are skipped; the low bits are 2, so the length takes 4 bytes.
    const int skipped = fieldWidth(head[1] >> 6) + fieldWidth(head[1] >> 4 & 3) + (head[1] & 8 ? 4 : 0) +
                        (head[1] & 4 ? 4 : 0) + (head[0] & 0x40 ? 2 : 0);
    // The low two bits give 1, 2, 4 or 8 bytes, so the length always fits the buffer of 8.
    const int lengthBytes = 1 << (head[1] & 3);
    unsigned char length[8];
    if (!in.seekg(skipped, std::ios::cur) || !readBytes(in, length, lengthBytes)) return;
    const uint64_t payload = bigEndian(length, lengthBytes);
    if ((head[0] & 0x0F) == 1) {
      unsigned char info[32];
      if (!readBytes(in, info, sizeof info)) return;
      file.hasHeader = true;
      file.flags = bigEndian(info, 8);
      file.headerBands = static_cast<uint16_t>(bigEndian(info + 17, 2));
      file.planes = info[19];
      file.precision = info[22];
      file.colourSpace = info[31];
      return;
    }
    // An 8-byte length can exceed what a signed stream offset holds, so it is checked before the
    // cast.
    if (payload > static_cast<uint64_t>(INT64_MAX) || !in.seekg(static_cast<std::streamoff>(payload), std::ios::cur))
      return;
  }
}

std::string versionText(const uint8_t *version, int fields) {
  std::string text;
  for (int i = 0; i < fields; ++i) text += (i ? "." : "") + std::to_string(version[i]);
  return text;
}

std::string generation(const MrSidFile &file) { return file.version[0] == 3 ? "generation 3" : "generation 2"; }

std::string notGreyNorRgb(const std::string &holds) {
  return "the image " + holds + "; MrSID frames are delivered as grey (1 band) or RGB (3 bands) only";
}

}  // namespace

bool MrSidFile::read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[23];
  // Fewer than 8 bytes or another magic means that this is no MrSID file; the callers then give no
  // reason at all.
  if (!readBytes(in, head, 8) || std::memcmp(head, magic, 4) != 0) return false;
  std::memcpy(version, head + 4, sizeof version);
  // The result is true even when no Header packet was found; hasHeader tells whether the fields
  // taken from it may be used.
  if (version[0] == 3) {
    readFirstHeader(in, *this);
  } else if (readBytes(in, head + 8, 15)) {
    bands = static_cast<uint32_t>(bigEndian(head + 7, 4));
  }
  return true;
}

std::string mrsidNotRecognisedReason(const std::string &path) {
  MrSidFile file;
  if (!file.read(path)) return std::string();
  if (strcasecmp(std::filesystem::path(path).extension().c_str(), ".sid") != 0)
    return "the file is a MrSID file, but sidcodec.so recognises MrSID files by the extension .sid only";
  const uint8_t major = file.version[0], minor = file.version[1];
  // Versions 1.0 and 1.1 pass; 1.2 and every 2.x are refused here.
  if ((major == 1 || major == 2) && !(major == 1 && minor <= 1))
    return "MG2 version " + versionText(file.version, 2) + " is not read (versions up to 1.1 are)";
  if (major == 3) {
    // The fourth version byte is a letter: 3.0.26t passes, while 3.0.26u is refused because 'u' is
    // 117 and 't' is 116.
    const bool accepted = minor == 0 && file.version[2] == 26 && static_cast<int8_t>(file.version[3]) <= 't';
    if (!accepted)
      return "MG3 file version " + versionText(file.version, 3) +
             (std::isprint(file.version[3]) ? std::string(1, static_cast<char>(file.version[3])) : std::string()) +
             " is not read (versions 3.0.26a to 3.0.26t are)";
    // Must come before the general flag test below: bit 17 is not among acceptedFlags either, so
    // the less exact message would otherwise be given.
    if (file.hasHeader && (file.flags & wideningFlag))
      return "the MG3 image is stored with the output-widening flag, which is not read";
    if (file.hasHeader && file.planes != 32)
      return "the MG3 image has " + std::to_string(file.planes) +
             " planes a band; MG3 images are read with 32 planes a band only";
    // A single bit outside the mask is enough: bit 6 (0x40) alone leads to this answer.
    if (file.hasHeader && (file.flags & ~acceptedFlags)) return "the MG3 image's header has flags that are not read";
  }
  if (major < 1 || major > 3)
    return "MrSID version byte " + std::to_string(major) + " is not read (1 and 2 are generation 2, 3 generation 3)";
  // Only version 1.0 or 1.1, or an accepted generation 3 version, gets this far, so neither the
  // name nor the version explains the refusal.
  return "the file begins as a MrSID file of " + generation(file) +
         ", but sidcodec.so cannot open it: it may be damaged or cut short";
}

std::string mrsidSamplesReason(const std::string &path) {
  // The precision byte of a Header packet: bits of magnitude, one less for a signed type.
  static const std::pair<uint8_t, const char *> kinds[] = {
      {7, "signed 8-bit"},     {15, "signed 16-bit"}, {32, "unsigned 32-bit"},       {31, "signed 32-bit"},
      {64, "unsigned 64-bit"}, {63, "signed 64-bit"}, {24, "32-bit floating-point"}, {48, "64-bit floating-point"}};
  MrSidFile file;
  if (!file.read(path) || !file.hasHeader) return std::string();
  // Precisions 8 and 16, the unsigned kinds that are delivered, are not in the table and so give
  // an empty string.
  for (const auto &kind : kinds)
    if (kind.first == file.precision)
      return std::string("the image's samples are ") + kind.second +
             "; MrSID frames are delivered from unsigned 8- and 16-bit samples only";
  return std::string();
}

std::string mrsidNoRowsReason(const std::string &path) {
  MrSidFile file;
  if (!file.read(path)) return std::string();
  if (file.version[0] != 3)
    return file.bands == greyBands || file.bands == rgbBands
               ? std::string()
               : notGreyNorRgb("has " + std::to_string(file.bands) + " bands");
  if (!file.hasHeader) return std::string();
  const std::string bands = std::to_string(file.headerBands) + " bands";
  // The colour space is tested before the band count, so a multiband image with 3 bands is still
  // refused, although 3 bands alone would pass as RGB.
  if (file.colourSpace == cmykSpace) return notGreyNorRgb("is CMYK (" + bands + ")");
  if (file.colourSpace == multibandSpace) return notGreyNorRgb("is multiband (" + bands + ")");
  return file.headerBands == greyBands || file.headerBands == rgbBands ? std::string() : notGreyNorRgb("has " + bands);
}
