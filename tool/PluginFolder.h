// The folder whose plug-ins a command loads.
#pragma once

#include <string>

#include "CommandLine.h"

// The folder --plugin-dir names, or else the one that holds velim.
std::string pluginFolder(const CommandLine &line);
