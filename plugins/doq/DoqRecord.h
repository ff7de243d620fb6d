// One keyword record of a DOQ header, cut from the bytes read at the record's offset: its text and how
// far the next record lies.
#pragma once

constexpr int kDoqRecordWindow = 100;   // bytes read for each record
constexpr int kDoqRecordTextSize = 81;  // at most 80 characters and a terminator

struct DoqRecord {
  char text[kDoqRecordTextSize] = {};  // the record up to its '*' terminator included; empty when none
  int advance = 0;                     // from the record's start to the next record, past every line-end byte
  int oneLineEnd = 0;                  // from the record's start to just after one line end (LF, CR or CR LF)
};

// Frames the record at the start of `window` (`size` bytes read). Answers false, with an empty text, when
// fewer than kDoqRecordWindow bytes were read or the bytes are not a record.
bool frameDoqRecord(const unsigned char *window, int size, DoqRecord &out);
