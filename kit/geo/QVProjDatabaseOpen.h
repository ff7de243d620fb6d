// What PROJ's word of a database that did not open tells. PROJ says only "Open of PATH failed", whatever
// kept SQLite from opening PATH, and SQLite's open reads no more than the file's header: where PATH is a
// regular file whose header reads as SQLite's, neither the file nor the system kept the open from it, and
// only memory can have.
#pragma once

namespace Quovane {

class QVProjDatabaseOpen {
 public:
  // Whether `message` says that the open of a database failed that only memory can have failed. It
  // allocates nothing, as memory may be short.
  static bool ranOut(const char *message);
};

}  // namespace Quovane
