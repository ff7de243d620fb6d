// The keyword records of a DOQ header as the tool reads them itself, to say in a user's words why a
// DOQ frame gives no rows: each record's keyword and its first value, up to END_USGS_HEADER.
#pragma once

#include <string>
#include <utility>
#include <vector>

class DoqHeaderRecords {
 public:
  // False when the file cannot be read.
  bool read(const std::string &path);
  // The first value of every record of the keyword, in order.
  std::vector<std::string> values(const std::string &keyword) const;
  // The first value of the first record of the keyword; empty when there is none.
  std::string first(const std::string &keyword) const;

 private:
  std::vector<std::pair<std::string, std::string>> records_;
};

// Why a DOQ frame gives no rows ("the header says 16 bits a sample; DOQ frames are delivered at 8 bits
// only"); empty when the header does not say.
std::string doqNoRowsReason(const std::string &path);
