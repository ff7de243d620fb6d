// Why doqcodec.so refuses a DOQ file or its rows, read with the codec's own file stream, keyword
// header reader and pixel layout, and said in the header's terms.
#pragma once

#include <string>

// Why doqcodec.so answered 2 for a file: it lies beyond the stream's positions, it begins as a DOQ
// header that lacks a record the codec recognises a header by, or its whole header is followed by fewer
// bytes than the codec reads the END_USGS_HEADER record with; empty otherwise.
std::string doqNotTakenReason(const std::string &path);
// Why a DOQ frame gives no rows ("the header says 16 bits a pixel for grey bands; ...", a size the codec
// does not read or deliver); empty when the header does not say.
std::string doqNoRowsReason(const std::string &path);
// Why a DOQ frame's rows cannot all be read: the file ends before the pixels its header describes;
// empty when it does not.
std::string doqRowsCutReason(const std::string &path);
