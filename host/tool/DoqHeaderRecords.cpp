#include "DoqHeaderRecords.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// A header ends within 10000 records of at most 80 characters and their line ends.
const std::streamsize longestHeader = 10000 * 82;

// The value after the keyword: a quoted text whole, otherwise up to the next blank.
std::string firstValue(const std::string &line, size_t keywordEnd) {
  const size_t start = line.find_first_not_of(' ', keywordEnd);
  if (start == std::string::npos) return std::string();
  if (line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    return line.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
  }
  return line.substr(start, line.find(' ', start) - start);
}

std::string joined(const std::vector<std::string> &values) {
  std::string text;
  for (const std::string &value : values) text += (text.empty() ? "" : ", ") + value;
  return text;
}

const char delivered[] = "DOQ frames are delivered ";

}  // namespace

bool DoqHeaderRecords::read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(static_cast<size_t>(longestHeader), '\0');
  in.read(&text[0], longestHeader);
  text.resize(static_cast<size_t>(in.gcount()));
  std::replace(text.begin(), text.end(), '\r', '\n');
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Every record ends in '*' at column 79.
    const size_t star = line.rfind('*');
    if (star != std::string::npos) line.erase(star);
    if (line.empty() || line[0] == ' ') continue;
    const size_t keywordEnd = std::min(line.find(' '), line.size());
    const std::string keyword = line.substr(0, keywordEnd);
    records_.emplace_back(keyword, firstValue(line, keywordEnd));
    if (keyword == "END_USGS_HEADER") break;
  }
  return true;
}

std::vector<std::string> DoqHeaderRecords::values(const std::string &keyword) const {
  std::vector<std::string> found;
  for (const auto &record : records_)
    if (record.first == keyword) found.push_back(record.second);
  return found;
}

std::string DoqHeaderRecords::first(const std::string &keyword) const {
  const std::vector<std::string> found = values(keyword);
  return found.empty() ? std::string() : found.front();
}

// In the order in which the codec decides: what the bands hold and how they are stored, how many bits
// a sample has, whether the pixels are compressed, the order of the rows, and for RGB the interleaving.
std::string doqNoRowsReason(const std::string &path) {
  DoqHeaderRecords header;
  if (!header.read(path)) return std::string();
  const std::vector<std::string> content = header.values("BAND_CONTENT");
  // The values the codec knows, as the bits it sets for them; others count for nothing.
  const std::pair<const char *, int> bands[] = {{"BLACK&WHITE", 1}, {"RED", 2}, {"GREEN", 4}, {"BLUE", 8}};
  int flags = 0;
  for (const std::string &value : content)
    for (const auto &band : bands)
      if (value == band.first) flags |= band.second;
  const bool grey = flags == 1, rgb = flags == 14;
  const std::string kinds =
      std::string(delivered) + "as grey (BAND_CONTENT BLACK&WHITE) or RGB (RED, GREEN, BLUE) only";
  if (content.empty()) return "the header has no BAND_CONTENT record; " + kinds;
  if (!grey && !rgb) return "the header's BAND_CONTENT says " + joined(content) + "; " + kinds;
  const std::string organization = header.first("BAND_ORGANIZATION");
  const bool interleaved = organization == "BIP" || organization == "SINGLE FILE";
  if (!interleaved && organization != "BIL" && organization != "BSQ")
    return (organization.empty() ? "the header has no BAND_ORGANIZATION record"
                                 : "the header's BAND_ORGANIZATION " + organization + " is not known") +
           "; " + delivered + "from bands stored as BIP, BIL, BSQ or \"SINGLE FILE\" only";
  const std::string bits = header.first("BITS_PER_PIXEL");
  if (grey && bits != "8") return "the header says " + bits + " bits a sample; " + delivered + "at 8 bits only";
  if (rgb && bits != "8" && bits != "24")
    return "the header says " + bits + " bits a pixel; " + delivered + "at 8 bits a sample (24 a pixel) only";
  const std::vector<std::string> compression = header.values("COMPRESSION");
  if (!compression.empty() && compression.front() != "NONE")
    return "the header says COMPRESSION " + compression.front() + "; " + delivered +
           "from uncompressed pixels only (COMPRESSION NONE)";
  const std::string order = header.first("RASTER_ORDER");
  if (order != "LEFT_RIGHT/TOP_BOTTOM")
    return "the header says RASTER_ORDER " + order + "; " + delivered +
           "from rows stored from the top, each from the left (LEFT_RIGHT/TOP_BOTTOM), only";
  if (rgb && !interleaved)
    return "the header says BAND_ORGANIZATION " + organization + "; " + delivered +
           "in RGB from pixel-interleaved bands (BIP) only";
  return std::string();
}
