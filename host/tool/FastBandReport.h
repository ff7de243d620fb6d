// Which band files keep a FAST product from opening. While it identifies a file, the FAST codec looks
// up, through the host's finder, first the header (from the file it was given) and then each band file
// the header names (from the header); the tool takes the band files from those lookups and their
// expected size from the header's pixels per line and lines per band.
#pragma once

#include <string>
#include <vector>

#include "RecordingFinder.h"

// "L71TEST_B20.FST has 287 bytes, L71TEST_B40.FST is not found (288 to 299 bytes are expected)"; empty
// when every band file was found with the expected size.
std::string fastBandFileProblems(const std::string &given, const std::vector<FileLookup> &lookups);
