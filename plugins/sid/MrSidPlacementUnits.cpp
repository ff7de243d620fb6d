#include "MrSidPlacementUnits.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The index after the quoted text that starts at `at`; a quote inside one is written twice.
size_t afterQuoted(const char *text, size_t at) {
  for (size_t i = at + 1; text[i] != '\0'; ++i) {
    if (text[i] != '"') continue;
    if (text[i + 1] != '"') return i + 1;
    ++i;
  }
  return std::strlen(text);
}

bool isOpening(char c) { return c == '[' || c == '('; }
bool isClosing(char c) { return c == ']' || c == ')'; }

// The factor of the UNIT node whose contents start at `at`: its name, then the factor.
bool isMetre(const char *text, size_t at) {
  while (std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (text[at] != '"') return false;
  at = afterQuoted(text, at);
  while (std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (text[at] != ',') return false;
  char *end = nullptr;
  const double factor = std::strtod(text + at + 1, &end);
  return end != text + at + 1 && factor == 1.0;
}

}  // namespace

bool placedInMetres(const char *wkt) {
  if (wkt == nullptr) return false;
  std::string word, top;
  int depth = 0;
  for (size_t i = 0; wkt[i] != '\0';) {
    const char c = wkt[i];
    if (c == '"') {
      i = afterQuoted(wkt, i);
      continue;
    }
    if (isOpening(c)) {
      if (depth == 0) top = word;
      if (depth == 0 && top != "PROJCS" && top != "LOCAL_CS") return false;
      if (depth == 1 && word == "UNIT") return isMetre(wkt, i + 1);
      ++depth;
      word.clear();
    } else if (isClosing(c)) {
      --depth;
      word.clear();
    } else if (c == ',') {
      word.clear();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      word += c;
    }
    ++i;
  }
  return false;
}
