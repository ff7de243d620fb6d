/*
 * Cuts fixed-column fields out of header records and converts, filters or compares their text.
 * Numbers are first copied into a terminated local buffer, so that atoi and atof cannot run on
 * into the neighbouring field. The record's length is not checked here: callers pass columns that
 * lie within it.
 */
#include "FASTText.h"

#include <cstdlib>
#include <cstring>

#include "win32layer.h"

void extractField(char *destination, const char *record, int column, int width, bool trim) {
  if (!destination || !record || column < 0 || width < 1) return;
  std::memcpy(destination, record + column, static_cast<size_t>(width));
  destination[width] = 0;
  if (trim) trimTrailingBlanks(destination);
}

namespace {
// Wider than any numeric field of the records.
constexpr int kNumberWidth = 24;
}  // namespace

int fieldInt(const char *record, int column, int width) {
  // Zero-filled, so a field that extractField refuses converts to 0.
  char field[kNumberWidth + 1] = {};
  // The cap leaves room for the terminator in the 25-byte buffer.
  extractField(field, record, column, width < kNumberWidth ? width : kNumberWidth, true);
  return std::atoi(field);
}

double fieldReal(const char *record, int column, int width) {
  char field[kNumberWidth + 1] = {};
  extractField(field, record, column, width < kNumberWidth ? width : kNumberWidth, true);
  return std::atof(field);
}

void trimTrailingBlanks(char *text) {
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
}

int filterBandList(const char *text, char *out) {
  static const char kept[] = "1234578HL";
  int count = 0;
  out[0] = 0;
  for (const char *c = text; *c; ++c) {
    // Searching out drops repeats, which also bounds its length: "33216H" gives "321H" and 4.
    if (std::strchr(kept, *c) && !std::strchr(out, *c)) {
      out[count++] = *c;
      out[count] = 0;
    }
  }
  return count;
}

// Works in place, as the write position never passes the read position.
void removeBlanks(char *text) {
  char *to = text;
  for (const char *from = text; *from; ++from) {
    if (*from != ' ') *to++ = *from;
  }
  *to = 0;
}

bool labelMatches(const char *record, int column, const char *label) {
  return _strnicmp(record + column, label, std::strlen(label)) == 0;
}

int codeIndex(const char *field, const char *const *table, int count) {
  for (int i = 0; i < count; ++i) {
    if (_stricmp(field, table[i]) == 0) return i;
  }
  return -1;
}
