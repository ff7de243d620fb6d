// Whether the file CPL_LOG names may be GDAL's log, which GDAL empties at its first message.
#pragma once

#include <string>

#include "CommandLine.h"

// Why it may not: it is FILE or another file velim must keep, or a kind of file GDAL could wait on; empty
// when it may, when CPL_LOG is not set or empty, and for a command that never loads GDAL (`codecs`, and
// `info` and `read` of a file that is no MrSID file).
std::string logFileProblem(const CommandLine &line);
