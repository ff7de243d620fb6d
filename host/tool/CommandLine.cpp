/*
 * Sorts the program's arguments into a command, options and positional words, and parses
 * comma-separated integer lists.
 */
#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &error) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      line.help = true;
    } else if (word.rfind("--", 0) == 0) {
      if (i + 1 >= argc) {
        error = "option " + word + " needs a value";
        return false;
      }
      // The next word is taken as the value even if it starts with dashes, and a repeated option
      // keeps its last value.
      line.options[word.substr(2)] = argv[++i];
    } else if (line.command.empty()) {
      line.command = word;
    } else {
      line.arguments.push_back(word);
    }
  }
  return true;
}

bool parseIntegers(const std::string &text, size_t count, std::vector<int> &values) {
  values.clear();
  size_t start = 0;
  // The <= lets a trailing comma yield an empty last field, so "1,2," is refused instead of
  // passing as two numbers.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(field.c_str(), &end, 10);
    // errno catches values too big for long, and the limits those too big for int. On failure,
    // values may hold the fields already parsed.
    if (field.empty() || *end != 0 || errno != 0 || value < INT_MIN || value > INT_MAX) return false;
    values.push_back(static_cast<int>(value));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values.size() == count;
}
