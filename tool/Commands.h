// The `velim` subcommands and what they share. Each answers the process exit status and reports a
// failure as one line on stderr.
#pragma once

#include <string>

#include "CommandLine.h"
#include "HostSession.h"

enum ExitStatus { ExitSuccess = 0, ExitFileFailure = 1, ExitUsage = 2 };

struct Subcommand {
  CommandSyntax syntax;
  const char *usage;
  int (*run)(const CommandLine &line);
};

// Null for a name that is no subcommand.
const Subcommand *findSubcommand(const std::string &name);

// Prints "velim: <message>" on stderr, as one line.
void warn(const std::string &message);
// Warns of the failure and answers the status.
int fail(const std::string &message, int status = ExitFileFailure);
// Prints the text on stdout and answers the status; a standard output that cannot take it all is a
// failure (status 1).
int printOut(const std::string &text, int status);
// The plug-in folder the command line names, or the tool's own.
std::string pluginFolder(const CommandLine &line);
// Why the file CPL_LOG names may not be GDAL's log, which GDAL empties at its first message: it is FILE
// or another file velim must keep; empty when it may be, or when CPL_LOG is not set.
std::string logFileProblem(const CommandLine &line);
