#include "QVProjDatabaseOpen.h"

#include <fcntl.h>
#include <limits.h>
#include <proj.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace Quovane {

namespace {

// The first bytes of every SQLite database, its terminator included.
const char sqliteHeader[] = "SQLite format 3";

// Whether `path` is a regular file that opens for reading and begins as an SQLite database does.
bool isDatabase(const char *path) {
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

// The text from `text` up to `end` (or its end) followed by `suffix`, into `name`; false where it does
// not fit.
bool joined(const char *text, const char *end, const char *suffix, char (&name)[PATH_MAX]) {
  const size_t length = end != nullptr ? size_t(end - text) : std::strlen(text), added = std::strlen(suffix);
  if (length + added >= sizeof name) return false;
  std::memcpy(name, text, length);
  std::memcpy(name + length, suffix, added + 1);
  return true;
}

// Whether a folder of PROJ's search path holds a database. A search path that memory keeps from being
// made names none.
bool databaseWhereProjLooks() {
  const char *paths = nullptr;
  try {
    paths = proj_info().searchpath;
  } catch (const std::bad_alloc &) {
    return false;
  }
  char name[PATH_MAX];
  for (const char *folder = paths; folder != nullptr && *folder != '\0';) {
    const char *end = std::strchr(folder, ':');
    if (end != folder && joined(folder, end, "/proj.db", name) && isDatabase(name)) return true;
    folder = end != nullptr ? end + 1 : nullptr;
  }
  return false;
}

}  // namespace

bool QVProjDatabaseOpen::ranOut(const char *message) {
  if (std::strstr(message, "Cannot find proj.db") != nullptr) return databaseWhereProjLooks();
  static const char head[] = "Open of ", tail[] = " failed";
  const char *at = std::strstr(message, head);
  if (at == nullptr) return false;
  const char *path = at + sizeof head - 1;
  const size_t length = std::strlen(path), tailLength = sizeof tail - 1;
  if (length <= tailLength || std::strcmp(path + length - tailLength, tail) != 0) return false;
  char name[PATH_MAX];
  return joined(path, path + length - tailLength, "", name) && isDatabase(name);
}

}  // namespace Quovane
