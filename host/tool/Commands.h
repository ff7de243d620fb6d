// The `velim` subcommands; each answers the process exit status and reports failures as one line on
// stderr.
#pragma once

#include "CommandLine.h"

int runCodecs(const CommandLine &line);
int runInfo(const CommandLine &line);
int runRead(const CommandLine &line);
// The usage text of one subcommand, or of the tool when `command` is empty or unknown.
const char *usageOf(const std::string &command);
