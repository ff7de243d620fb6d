#include "QVProjDatabaseOpen.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace Quovane {

namespace {

// The first bytes of every SQLite database, its terminator included.
const char sqliteHeader[] = "SQLite format 3";

bool isSqliteDatabase(const char *path) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  struct stat info;
  char header[sizeof sqliteHeader];
  const bool database = fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
                        pread(file, header, sizeof header, 0) == ssize_t(sizeof header) &&
                        std::memcmp(header, sqliteHeader, sizeof header) == 0;
  close(file);
  return database;
}

}  // namespace

bool QVProjDatabaseOpen::ranOut(const char *message) {
  static const char head[] = "Open of ", tail[] = " failed";
  const char *at = std::strstr(message, head);
  if (at == nullptr) return false;
  const char *path = at + sizeof head - 1;
  const size_t length = std::strlen(path), tailLength = sizeof tail - 1;
  if (length <= tailLength || std::strcmp(path + length - tailLength, tail) != 0) return false;
  char name[PATH_MAX];
  if (length - tailLength >= sizeof name) return false;
  std::memcpy(name, path, length - tailLength);
  name[length - tailLength] = '\0';
  return isSqliteDatabase(name);
}

}  // namespace Quovane
