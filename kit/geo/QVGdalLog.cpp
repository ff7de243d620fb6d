#include "QVGdalLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ErrorText.h"
#include "FullWrite.h"
#include "Interrupted.h"
#include "cpl_conv.h"

namespace Quovane {

namespace {

enum class Route { None, Descriptor, Gdal };

struct Destination {
  Route route;
  int descriptor;
};

Destination choose() {
  const char *log = CPLGetConfigOption("CPL_LOG", nullptr);
  if (log == nullptr || *log == '\0') return Destination{Route::None, -1};
  struct stat named, standard;
  if (Posix::retryInterrupted([&] { return stat(log, &named); }) == 0)
    for (const int descriptor : {STDERR_FILENO, STDOUT_FILENO})
      if (fstat(descriptor, &standard) == 0 && standard.st_dev == named.st_dev && standard.st_ino == named.st_ino)
        return Destination{Route::Descriptor, descriptor};
  // Opened as GDAL opens it, but without waiting on a FIFO, and without emptying it yet.
  const int file =
      Posix::retryInterrupted([&] { return open(log, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666); });
  if (file < 0) {
    std::fprintf(stderr, "%s: CPL_LOG's file %s cannot be opened: %s; GDAL's messages are not logged\n",
                 program_invocation_short_name, log, Posix::errorText(errno));
    return Destination{Route::None, -1};
  }
  Posix::closeDescriptor(file);
  return Destination{Route::Gdal, -1};
}

// The line GDAL's default handler writes for the message.
std::string gdalLine(CPLErr level, CPLErrorNum number, const char *message) {
  if (level == CE_Debug) return std::string(message) + "\n";
  return std::string(level == CE_Warning ? "Warning " : "ERROR ") + std::to_string(number) + ": " + message + "\n";
}

}  // namespace

void QVGdalLog::write(CPLErr level, CPLErrorNum number, const char *message) {
  static const Destination destination = choose();
  if (destination.route == Route::Gdal) CPLDefaultErrorHandler(level, number, message);
  if (destination.route != Route::Descriptor || message == nullptr) return;
  try {
    // A descriptor that takes nothing for now is waited on, as velim's own output is; one that fails
    // goes without the line.
    const std::string line = gdalLine(level, number, message);
    size_t written;
    Posix::writeFully(destination.descriptor, line.data(), line.size(), -1, written);
  } catch (const std::bad_alloc &) {
    // The log goes without the message, as the kit's caller does.
  }
}

}  // namespace Quovane
