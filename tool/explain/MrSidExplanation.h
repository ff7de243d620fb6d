// Why sidcodec.so refuses a MrSID file, gives its frame no rows or cannot read them, found with the
// codec's own name rule and the kit's own readers (its sniff, the generation-2 header, the generation-3
// file version and its refusal of a Header packet, the images as the adapter opens them and the first
// decode's scan of their planes), so that a file the kit takes is never called damaged.
#pragma once

#include <string>

// Why sidcodec.so answered 2 for a file that begins as a MrSID file ("MG2 version 1.2 is not one the
// kit reads"); empty for a file that does not.
std::string mrsidNotTakenReason(const std::string &path);
// What samples a MrSID file holds that sidcodec.so answered 1 for ("the image's samples are signed
// 16-bit; ..."), as the kit describes its first image; empty when the kit does not open it.
std::string mrsidSamplesReason(const std::string &path);
// Why a MrSID frame gives no rows ("the image is CMYK (4 bands); ..."); empty when the file does not say.
std::string mrsidNoRowsReason(const std::string &path);
// Why a MrSID frame's rows cannot all be read: the file ends before the planes the kit's first decode
// scans ("the file ends after 1100 bytes, where a coded plane of 40 bytes at byte 1090 needs 1130: ...");
// empty when it does not.
std::string mrsidRowsCutReason(const std::string &path);
