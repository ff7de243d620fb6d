// The folder whose plug-ins a command loads: the one --plugin-dir names, or else velim's own, and never
// the current folder by default.
#pragma once

#include <string>

#include "CommandLine.h"

// The folder --plugin-dir names, or else the one that holds velim; empty when velim's own folder cannot
// be found.
std::string pluginFolder(const CommandLine &line);
// Why velim's own folder cannot be found, e.g. "/proc/self/exe cannot be read: No such file or
// directory"; empty when it can.
std::string toolFolderProblem();
