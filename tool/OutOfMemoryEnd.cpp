/*
 * Takes over the process's terminate handler and treats a std::bad_alloc in flight apart from any
 * other end, which goes to the handler that was set before.
 */
#include "OutOfMemoryEnd.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

#include "CommandExit.h"
#include "SignalCleanup.h"

namespace {

std::terminate_handler earlier = nullptr;

bool endingForMemory() {
  const std::exception_ptr thrown = std::current_exception();
  if (!thrown) return false;
  try {
    std::rethrow_exception(thrown);
  } catch (const std::bad_alloc &) {
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void endTerminated() {
  if (!endingForMemory()) {
    // The abort below also covers an earlier handler that returns.
    if (earlier != nullptr) earlier();
    std::abort();
  }
  // The process may be anywhere, inside the loader even: nothing here allocates or takes a lock.
  SignalCleanup::removeNow();
  static const char ranOut[] = "velim: out of memory\n";
  const ssize_t written = write(STDERR_FILENO, ranOut, sizeof ranOut - 1);
  static_cast<void>(written);
  // _exit runs no atexit handlers or static destructors, which might allocate or lock.
  _exit(ExitFileFailure);
}

}  // namespace

void OutOfMemoryEnd::install() { earlier = std::set_terminate(endTerminated); }
