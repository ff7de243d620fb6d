// Why fastcodec.so refuses a FAST product, asked of the codec's own classes: the way it splits a path
// and names its files, its header records and its check of each band file, and its file stream.
#pragma once

#include <string>

// Why fastcodec.so answered 2 for a file named as a FAST file: its folder is longer than the codec
// splits, or its suffix is in lower case; empty otherwise.
std::string fastNotTakenReason(const std::string &path);
// Which band files keep the product of the file from opening, each with what is wrong with it
// ("L71TEST_B20.FST has 287 bytes, L71TEST_B40.FST is not found (288 to 299 bytes are expected)");
// empty when the header names none that is.
std::string fastBandFilesReason(const std::string &path);
