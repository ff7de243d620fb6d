// Text helpers of the FAST header parsers: fixed-column fields, blank trimming, the band list filter
// and the label test.
#pragma once

// Copies width bytes from the column of record, adds a terminator and, with trim, drops trailing
// blanks. Does nothing for a null destination or record, a negative column or a width below 1. The
// destination holds at least width + 1 bytes.
void extractField(char *destination, const char *record, int column, int width, bool trim);
// The number in width bytes at the column (atoi, atof): 0 where none is written.
int fieldInt(const char *record, int column, int width);
double fieldReal(const char *record, int column, int width);
// Drops trailing blanks (spaces only).
void trimTrailingBlanks(char *text);
// Keeps, in order of first appearance, each of 1 2 3 4 5 7 8 H L once; writes at most 9 characters and
// a terminator to out and answers their count.
int filterBandList(const char *text, char *out);
// Deletes every blank.
void removeBlanks(char *text);
// True when the record holds the label at the column, compared case-insensitively over its length.
bool labelMatches(const char *record, int column, const char *label);
// The index of the field in a table of code texts (case-insensitive), or -1 when it is not there.
int codeIndex(const char *field, const char *const *table, int count);
