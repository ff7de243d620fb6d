// Whether the file CPL_LOG names may be GDAL's log, which GDAL empties at its first message.
#pragma once

#include <string>

#include "CommandLine.h"

// Why it may not: it is FILE or another file velim must keep; empty when it may, or when CPL_LOG is
// not set.
std::string logFileProblem(const CommandLine &line);
