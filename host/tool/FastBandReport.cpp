#include "FastBandReport.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// A header is three records of 1536 bytes; the codec reads none longer than this.
const size_t largestHeader = 5000;

struct BandSize {
  long long smallest = 0, largest = 0;
};

// The value of a field of the administrative record after its label, or 0 when the label is not there.
long field(const std::string &record, size_t labelColumn, const char *label, size_t width) {
  const size_t length = std::char_traits<char>::length(label);
  if (record.size() < labelColumn + length + width || strncasecmp(record.c_str() + labelColumn, label, length) != 0)
    return 0;
  return std::atol(record.substr(labelColumn + length, width).c_str());
}

// The band file sizes the codec accepts: pixels x lines bytes, and up to min(lines - 1, 1024) bytes more.
bool expectedBandSize(const std::string &header, BandSize &size) {
  std::ifstream in(header, std::ios::binary);
  std::string text(largestHeader, '\0');
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  const long pixels = field(text, 824, " PIXELS PER LINE =", 5);
  const long lines = field(text, 847, " LINES PER BAND =", 5);
  if (pixels <= 0 || lines <= 0) return false;
  size.smallest = static_cast<long long>(pixels) * lines;
  size.largest = size.smallest + std::min(lines - 1, 1024L);
  return true;
}

std::string expectedText(const BandSize &size) {
  const std::string upTo = size.largest == size.smallest ? std::string() : " to " + std::to_string(size.largest);
  return " (" + std::to_string(size.smallest) + upTo + " bytes are expected)";
}

}  // namespace

std::string fastBandFileProblems(const std::string &given, const std::vector<FileLookup> &lookups) {
  // Header lookups start from the given file; a given header has none, and every lookup is a band's.
  std::vector<FileLookup> bands;
  for (const FileLookup &lookup : lookups)
    if (lookup.referencing != given) bands.push_back(lookup);
  if (bands.empty()) bands = lookups;
  if (bands.empty()) return std::string();
  BandSize expected;
  const bool known = expectedBandSize(bands.front().referencing, expected);
  std::string list;
  bool wrongSize = false;
  for (const FileLookup &band : bands) {
    struct stat info;
    std::string problem;
    if (band.found.empty() || stat(band.found.c_str(), &info) != 0) {
      problem = band.wanted + " is not found";
    } else if (!known || info.st_size < expected.smallest || info.st_size > expected.largest) {
      problem = band.wanted + " has " + std::to_string(info.st_size) + " bytes";
      wrongSize = true;
    }
    if (!problem.empty()) list += (list.empty() ? "" : ", ") + problem;
  }
  return list + (known && wrongSize ? expectedText(expected) : std::string());
}
