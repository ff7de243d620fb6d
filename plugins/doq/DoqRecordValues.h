// Parsers of the values written after the keyword of a DOQ header record. Each answers whether the
// record held the values; nothing past them is read.
#pragma once

#include <string>

struct DoqDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct DoqLatLong {
  int degrees = 0;
  unsigned minutes = 0;
  double seconds = 0.0;
};

bool parseDoqInteger(const char *record, int &value);
bool parseDoqIntegerPair(const char *record, int &first, int &second);
bool parseDoqReal(const char *record, double &value);
bool parseDoqXY(const char *record, double &x, double &y);
bool parseDoqDate(const char *record, DoqDate &date);
bool parseDoqLatLong(const char *record, DoqLatLong &value);
// The first value as text: a double-quoted value runs to the next quote, any other to the next blank;
// either ends at the record's '*' terminator. Fails on an empty value.
bool parseDoqText(const char *record, std::string &value);
