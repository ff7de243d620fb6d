// Whether only memory can have kept PROJ from its database. PROJ says "Cannot find proj.db" whatever
// kept it from a look at the file, and "Open of PATH failed" whatever kept SQLite from opening PATH, and
// SQLite's open reads no more than the file's header. Where the database is a regular file in a folder
// of PROJ's search path whose header reads as SQLite's, neither the file nor the system kept PROJ from
// it: only memory can have. (A database of another layout opens, and is refused in other words.)
#pragma once

namespace Quovane {

class QVProjDatabaseOpen {
 public:
  // Whether `message`, one of PROJ's, says that it did not find or open a database that only memory can
  // have kept from it. It allocates nothing, as memory may be short.
  static bool ranOut(const char *message);
};

}  // namespace Quovane
