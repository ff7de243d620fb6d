/*
 * Splits the words of the command line into a command, options with their values and plain
 * arguments, then checks them against what the command takes. Parsing comes first and knows the
 * options of all commands together; the check afterwards refuses those that the given command does
 * not take. Both stop at the first error and describe it in `error`. The integer parser serves
 * option values that are lists of numbers.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Every option of every subcommand; an option outside it is unknown whatever the subcommand.
const char *const knownOptions[] = {"plugin-dir", "frame", "out", "region", "subsample"};

bool isKnown(const std::string &name) {
  return std::find(std::begin(knownOptions), std::end(knownOptions), name) != std::end(knownOptions);
}

// A lone "-" and an empty word count as plain words, not as options.
bool isOption(const std::string &word) { return word.size() > 1 && word[0] == '-'; }

// The option named by a word, or why the word names none.
bool optionName(const std::string &word, std::string &name, std::string &error) {
  // A word with a single dash gets an empty name, which is not a known one, and so ends in the
  // unknown option error below.
  name = word.rfind("--", 0) == 0 ? word.substr(2) : std::string();
  const size_t equals = name.find('=');
  if (equals != std::string::npos && isKnown(name.substr(0, equals))) {
    // For --out=a.pgm the name is "out=a.pgm" and the = is at 3, so 3 + 2 characters of the word
    // give "--out": "write --out a.pgm, not --out=a.pgm".
    error = "write " + word.substr(0, equals + 2) + " " + name.substr(equals + 1) + ", not " + word;
    return false;
  }
  if (!isKnown(name)) {
    error = "unknown option " + word;
    // Every option but -h begins with "--": a word with one dash is more likely a file's name.
    if (word.rfind("--", 0) != 0)
      error += "; a FILE whose name begins with - is written after -- (-- " + word + ") or as ./" + word;
    return false;
  }
  return true;
}

}  // namespace

bool CommandLine::has(const std::string &name) const {
  return std::any_of(options.begin(), options.end(), [&](const auto &option) { return option.first == name; });
}

// An option given with an empty value looks the same as one not given; has() tells them apart.
std::string CommandLine::option(const std::string &name) const {
  for (const auto &option : options)
    if (option.first == name) return option.second;
  return std::string();
}

bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    std::string name;
    const bool option = !optionsEnded && isOption(word);
    if (option && word == "--") {
      optionsEnded = true;
    } else if (option && (word == "--help" || word == "-h")) {
      line.help = true;
    } else if (!option && line.command.empty()) {
      line.command = word;
    } else if (!option) {
      line.arguments.push_back(word);
    } else if (!optionName(word, name, error)) {
      return false;
    } else if (line.has(name)) {
      error = word + " is given twice";
      return false;
    } else if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
      // A following word with two dashes is taken for the next option, not for the value. One dash
      // is let through, so a value may begin with a minus sign.
      error = word + " needs a value";
      return false;
    } else {
      // Steps over the value, so that the loop does not take it for a command or an argument.
      line.options.emplace_back(name, argv[++i]);
    }
  }
  return true;
}

bool checkCommandLine(const CommandLine &line, const CommandSyntax &syntax, std::string &error) {
  const std::string command = syntax.command;
  for (const auto &option : line.options) {
    if (std::find(syntax.options.begin(), syntax.options.end(), option.first) == syntax.options.end()) {
      error = command + " does not take --" + option.first;
      return false;
    }
  }
  const size_t files = syntax.takesFile ? 1 : 0;
  if (line.arguments.size() > files) {
    // Names the first surplus word: the second argument when a FILE is taken, the first when none
    // is.
    error = command + (files ? " takes one FILE; " : " takes no FILE; ") + line.arguments[files] + " is one too many";
    return false;
  }
  if (line.arguments.size() < files) {
    error = command + " needs a FILE";
    return false;
  }
  if (files && line.arguments[0].empty()) {
    error = command + " needs a FILE name, not an empty one";
    return false;
  }
  if (line.has("plugin-dir") && line.option("plugin-dir").empty()) {
    error = "--plugin-dir needs a folder name";
    return false;
  }
  return true;
}

IntegerList parseIntegers(const std::string &text, size_t count, std::vector<int> &values) {
  values.clear();
  bool outOfRange = false;
  size_t start = 0;
  // The <= lets a comma at the end yield one more, empty field, so "1,2," is malformed, as is an
  // empty text.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string field = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // strtol would take leading blanks and a plus sign too.
    const bool digits = !field.empty() && field.find_first_not_of("-0123456789") == std::string::npos;
    char *end = nullptr;
    errno = 0;
    long value = digits ? std::strtol(field.c_str(), &end, 10) : 0;
    // The character test lets a minus through anywhere; strtol stops at the one in "1-2", and what
    // is left over makes the field malformed.
    if (!digits || *end != 0 || (errno != 0 && errno != ERANGE)) return IntegerList::Malformed;
    // Only noted here, since a later field may still be malformed, which is the answer that counts
    // first. Both tests are needed, as a long may be wider than an int: 3000000000 can fit a long
    // without ERANGE.
    outOfRange = outOfRange || errno == ERANGE || value < INT_MIN || value > INT_MAX;
    // A number out of range is cut down here, so the values are meaningful only when the answer is
    // Read.
    values.push_back(static_cast<int>(value));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != count) return IntegerList::Malformed;
  return outOfRange ? IntegerList::OutOfRange : IntegerList::Read;
}
