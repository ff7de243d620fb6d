/*
 * Copies a fixed 1536 bytes from an offset into the zeroed record, then runs the derived parse;
 * callers must guarantee that length.
 */
#include "FASTHeader.h"

#include <cstring>

FASTHeader::FASTHeader() { std::memset(record_, 0, sizeof record_); }

FASTHeader::~FASTHeader() = default;

int FASTHeader::validate(const Velim::FileSpecifier &, FASTBandLocator *) { return 0; }

bool FASTHeader::loadRecord(const char *text, int offset) {
  if (!text || offset < 0) return false;
  std::memcpy(record_, text + offset, kRecordBytes);
  return parse();
}
