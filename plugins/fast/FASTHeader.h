// One of the three fixed-layout records of a FAST header: it keeps its own copy of the record and
// parses its fields from fixed columns.
#pragma once

#include "FASTBandLocator.h"
#include "velimcore/FileSpecifier.h"

class FASTHeader {
 public:
  static constexpr int kRecordBytes = 1536;

  FASTHeader();
  virtual ~FASTHeader();
  // 0 when the record's files are sound; only the administrative record checks anything.
  virtual int validate(const Velim::FileSpecifier &header, FASTBandLocator *locator);
  virtual bool parse() = 0;
  // Copies the record at the offset of text and parses it; false for a null text.
  bool loadRecord(const char *text, int offset);

 protected:
  // The record and one zero byte after it, so a field at its end still reads a terminated text.
  char record_[kRecordBytes + 1];
};
