// The `velim` subcommands: what each takes and the function that runs it. Each answers the process exit
// status and reports a failure as one line on stderr.
#pragma once

#include <string>

#include "CommandLine.h"

struct Subcommand {
  CommandSyntax syntax;
  const char *usage;
  int (*run)(const CommandLine &line);
};

// Null for a name that is no subcommand.
const Subcommand *findSubcommand(const std::string &name);
