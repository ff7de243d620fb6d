// Removes the temporary file that `velim read` is writing when a signal ends the process, so that an
// interrupted read leaves no part of an image behind either. Every signal whose default action ends the
// process and that a program may catch is covered (Ctrl-C and Ctrl-\, a kill, a closed terminal or
// pipe, timers, faults, the real-time signals); SIGKILL cannot be. Once the file is removed the process
// ends as the signal would have ended it. SIGXFSZ, which the system sends when a write passes the file
// size limit, instead lets that write fail, so that the read reports it.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

class SignalCleanup {
 public:
  // Takes the signals from now on; a signal that the process was started ignoring stays ignored.
  static void install();
  // Creates the temporary file from a pattern that ends in "XXXXXX", open for reading and writing, and
  // marks it for removal, with no moment at which a signal could leave it behind unmarked; false with
  // errno set when it cannot be made. The file gets `mode` as any new file does: less the umask, or as
  // the folder's default access control list gives it. One file at a time; a path longer than the
  // system's longest path is refused (ENAMETOOLONG).
  static bool createTemporary(const std::string &pattern, mode_t mode, int &descriptor, std::string &path);
  // No file is removed on a signal any more (it was renamed or removed).
  static void forget();
  // Removes the marked file as a signal would, for a process that ends at once some other way; only
  // async-signal-safe calls.
  static void removeNow();

  // While one lives, the signals taken wait on this thread, so that a write begun over an existing file
  // ends before one of them ends the process (velim's other threads, the decoding ones, block them).
  class Deferred {
   public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred &) = delete;
    Deferred &operator=(const Deferred &) = delete;

   private:
    sigset_t previous_;
  };
};
