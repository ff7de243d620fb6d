// Catches what GDAL, PROJ and libgeotiff report while the kit works with them, so that none of it
// reaches the process's standard error by itself: GDAL's error handler of the calling thread while an
// object lives, and the logger of the PROJ contexts and GeoTIFF handles the kit makes. The messages are
// kept in order, one a line, for the caller that wants them; the others drop them. With CPL_LOG set,
// GDAL's messages also go to the log it names (QVGdalLog).
#pragma once

#include <string>

namespace Quovane {

class QVGdalMessages {
 public:
  QVGdalMessages();
  ~QVGdalMessages();
  QVGdalMessages(const QVGdalMessages &) = delete;
  QVGdalMessages &operator=(const QVGdalMessages &) = delete;

  // Appends one message on a line of its own; a message that cannot be stored is dropped.
  void add(const char *message);
  // PROJ's logger (proj_log_func), the messages given as its data.
  static void fromProj(void *messages, int level, const char *message);
  const std::string &getText() const { return text_; }

  // Whether a message since forgetMemory() told of memory that ran out: GDAL's out-of-memory error, a
  // std::bad_alloc that PROJ caught and reported, SQLite's "out of memory" under PROJ's database, or the
  // open of a database that only memory can have failed (QVProjDatabaseOpen). The libraries answer such
  // a failure as any other, and only their messages tell it. The caller holds the GDAL mutex from the
  // one call to the other.
  static bool toldOfMemory();
  static void forgetMemory();

 private:
  std::string text_;
};

}  // namespace Quovane
