/*
 * Parses the text of one header record into numbers, dates, angles or a string. The numeric
 * parsers chain calls on a ValueScanner, which steps over the keyword and then reads number after
 * number; the first failure makes the rest of the chain fail too. Results are collected in locals
 * and copied out only when the whole record parses, so a failed call leaves the caller's values as
 * they were.
 */
#include "DoqRecordValues.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Walks a record as the keyword followed by whitespace-separated numbers, each read from where the
// previous one stopped, as "%s %d %d ..." would. Out-of-range numbers count as missing.
class ValueScanner {
 public:
  explicit ValueScanner(const char *record) : p_(record) {
    skipSpace();
    const char *word = p_;
    while (*p_ && !std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    // A record with no keyword, empty or all whitespace, fails from the start.
    ok_ = p_ != word;
  }

  ValueScanner &integer(int &out) {
    long v = 0;
    // The range check matters where long is wider than int: strtol then accepts 3000000000, which
    // an int cannot hold.
    if (take(v, [](const char *s, char **e) { return std::strtol(s, e, 10); }) && v >= INT_MIN && v <= INT_MAX)
      out = static_cast<int>(v);
    else
      ok_ = false;
    return *this;
  }

  ValueScanner &unsignedInteger(unsigned &out) {
    unsigned long v = 0;
    if (take(v, [](const char *s, char **e) { return std::strtoul(s, e, 10); }) && v <= UINT_MAX)
      out = static_cast<unsigned>(v);
    else
      ok_ = false;
    return *this;
  }

  ValueScanner &real(double &out) {
    if (!take(out, [](const char *s, char **e) { return std::strtod(s, e); })) ok_ = false;
    return *this;
  }

  explicit operator bool() const { return ok_; }

 private:
  void skipSpace() {
    while (*p_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
  }

  template <class T, class Convert>
  bool take(T &value, Convert convert) {
    if (!ok_) return false;
    skipSpace();
    char *end = nullptr;
    // The conversions set errno on overflow but do not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const T v = convert(p_, &end);
    // `end` stays at p_ when no digits were found. Numbers need no blank between them: "12.5" read
    // as two integers gives 12, then fails at ".5".
    if (end == p_ || errno == ERANGE) return false;
    value = v;
    p_ = end;
    return true;
  }

  const char *p_;
  bool ok_ = false;
};

}  // namespace

bool parseDoqInteger(const char *record, int &value) {
  int v = 0;
  if (!ValueScanner(record).integer(v)) return false;
  value = v;
  return true;
}

bool parseDoqIntegerPair(const char *record, int &first, int &second) {
  int a = 0, b = 0;
  if (!ValueScanner(record).integer(a).integer(b)) return false;
  first = a;
  second = b;
  return true;
}

bool parseDoqReal(const char *record, double &value) {
  double v = 0;
  if (!ValueScanner(record).real(v)) return false;
  value = v;
  return true;
}

bool parseDoqXY(const char *record, double &x, double &y) {
  double a = 0, b = 0;
  if (!ValueScanner(record).real(a).real(b)) return false;
  x = a;
  y = b;
  return true;
}

bool parseDoqDate(const char *record, DoqDate &date) {
  DoqDate d;
  if (!ValueScanner(record).integer(d.year).integer(d.month).integer(d.day)) return false;
  date = d;
  return true;
}

bool parseDoqLatLong(const char *record, DoqLatLong &value) {
  DoqLatLong v;
  if (!ValueScanner(record).integer(v.degrees).unsignedInteger(v.minutes).real(v.seconds)) return false;
  value = v;
  return true;
}

// Takes the first value after the keyword: up to the closing quote if it is quoted, else up to the
// next blank. `KEY "NEW YORK" *` gives NEW YORK, and `KEY NEW YORK *` gives NEW. A record led by a
// blank has no keyword to skip, so its first word is the value.
bool parseDoqText(const char *record, std::string &value) {
  const char *end = record + std::strlen(record);
  if (end != record && end[-1] == '*') --end;
  const char *p = record;
  while (p < end && *p != ' ') ++p;
  while (p < end && *p == ' ') ++p;
  const char stop = (p < end && *p == '"') ? '"' : ' ';
  if (stop == '"') ++p;
  const char *q = p;
  while (q < end && *q != stop) ++q;
  // Nothing after the keyword, or an empty pair of quotes, counts as no value.
  if (q == p) return false;
  value.assign(p, q);
  return true;
}
