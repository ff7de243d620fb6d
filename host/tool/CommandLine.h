// The `velim` command line: a subcommand, `--name value` options and positional arguments.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CommandLine {
  std::string command;
  std::map<std::string, std::string> options;
  std::vector<std::string> arguments;
  bool help = false;
};

// False with `error` set for an option without its value.
bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &error);
// Comma-separated integers, exactly `count` of them.
bool parseIntegers(const std::string &text, size_t count, std::vector<int> &values);
