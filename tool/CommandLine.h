// The `velim` command line: a subcommand, `--name value` options and positional arguments, and the
// check of them against what the subcommand takes.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct CommandLine {
  std::string command;
  // In the order given; each name at most once.
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> arguments;
  bool help = false;

  bool has(const std::string &name) const;
  // The option's value, or empty when it is not given.
  std::string option(const std::string &name) const;
};

// What a subcommand takes: its option names (without "--") and whether it takes one FILE. Constant, so
// that the table of subcommands is made before main without allocating.
struct CommandSyntax {
  const char *command;
  std::initializer_list<const char *> options;
  bool takesFile;
};

// False with `error` set for an unknown option, an option without its value, one given twice or
// written as --name=value. Every word after "--" is the command or an argument.
bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &error);
// False with `error` set for an option the subcommand does not take, a FILE missing, empty or one too
// many, or an empty plug-in folder.
bool checkCommandLine(const CommandLine &line, const CommandSyntax &syntax, std::string &error);
enum class IntegerList { Read, Malformed, OutOfRange };
// Comma-separated integers, exactly `count` of them; OutOfRange when they are, but one lies beyond the
// host interface's 32-bit numbers.
IntegerList parseIntegers(const std::string &text, size_t count, std::vector<int> &values);
