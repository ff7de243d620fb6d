// How a command of `velim` ends: its exit status, the one line on stderr that says why it failed, and
// the answer it prints on stdout.
#pragma once

#include <string>

enum ExitStatus { ExitSuccess = 0, ExitFileFailure = 1, ExitUsage = 2 };

// Prints "velim: <message>" on stderr, as one line.
void warn(const std::string &message) noexcept;
// Warns of the failure and answers the status.
int fail(const std::string &message, int status = ExitFileFailure) noexcept;
// Prints the text on stdout and answers the status; a standard output that cannot take it all is a
// failure (status 1).
int printOut(const std::string &text, int status);
