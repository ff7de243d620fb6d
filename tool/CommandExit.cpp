#include "CommandExit.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "ErrorText.h"
#include "FullWrite.h"
#include "OneLine.h"
#include "StandardDescriptors.h"

void warn(const std::string &message) noexcept {
  std::string line;
  try {
    line = oneLine(message);
  } catch (const std::bad_alloc &) {
    // Whatever it was to say, memory ran out while it was said: that much needs no allocation.
    static const char ranOut[] = "velim: out of memory\n";
    std::cerr.write(ranOut, sizeof ranOut - 1);
    return;
  }
  std::cerr << "velim: " << line << "\n";
}

int fail(const std::string &message, int status) noexcept {
  warn(message);
  return status;
}

int printOut(const std::string &text, int status) {
  // What velim prints is its answer: given to the /dev/null that stands in for a closed standard
  // output, it would be lost with a status of success.
  if (StandardDescriptors::closedAtStart(STDOUT_FILENO))
    return fail(std::string("cannot write the standard output: ") + Posix::errorText(EBADF));
  // Written without stdio, which gives up on a write that a signal interrupts or that a non-blocking
  // standard output does not take at once.
  size_t written = 0;
  const int error = Posix::writeFully(STDOUT_FILENO, text.data(), text.size(), -1, written);
  return error == 0 ? status : fail(std::string("cannot write the standard output: ") + Posix::errorText(error));
}
