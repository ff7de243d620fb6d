// Removes the temporary file that `velim read` is writing when a signal (Ctrl-C, a kill, a closed
// terminal) ends the process, so that an interrupted read leaves no part of an image behind either.
#pragma once

#include <string>

class SignalCleanup {
 public:
  // The file to remove should the process be ended by SIGINT, SIGTERM or SIGHUP from now on; a signal
  // that the process was started ignoring stays ignored. One file at a time; a path longer than the
  // system's longest path is not kept.
  static void removeOnSignal(const std::string &path);
  // No file is removed on a signal any more (it was renamed or removed).
  static void forget();
};
