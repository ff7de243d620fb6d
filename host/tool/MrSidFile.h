// What the tool reads itself from a MrSID file, to say in a user's words why sidcodec.so refuses it
// where the host interface carries only an identify answer or a frame without rows: the magic and
// version bytes, the generation-2 header's version and bands, and the first generation-3 Header
// packet's flags, bands, planes, sample precision and colour space.
#pragma once

#include <cstdint>
#include <string>

struct MrSidFile {
  // False when the file does not begin with "msid" and a version byte.
  bool read(const std::string &path);

  uint8_t version[4] = {};  // the four bytes after the magic; version[0] tells the generation
  // Generation 2: the bands of the file header.
  uint32_t bands = 0;
  // Generation 3: the first Header packet, when one was found.
  bool hasHeader = false;
  uint64_t flags = 0;
  uint16_t headerBands = 0;
  uint8_t planes = 0;
  uint8_t precision = 0;
  uint8_t colourSpace = 0;
};

// Why sidcodec.so answered 2 for a file that begins as a MrSID file ("MG2 version 1.2 is not read
// (versions up to 1.1 are)"); empty for a file that does not.
std::string mrsidNotRecognisedReason(const std::string &path);
// What samples a MrSID file holds that sidcodec.so answered 1 for ("the image's samples are signed
// 16-bit; ..."); empty when the file does not say (a generation-2 file keeps its sample type in its
// metadata).
std::string mrsidSamplesReason(const std::string &path);
// Why a MrSID frame gives no rows ("the image is CMYK; ..."); empty when the file does not say.
std::string mrsidNoRowsReason(const std::string &path);
