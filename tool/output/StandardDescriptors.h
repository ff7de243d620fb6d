// Descriptors 0, 1 and 2 as the process was started with them. One that is closed then is opened on
// /dev/null before anything else, so that no file velim opens later takes its number (a warning meant
// for stderr would be written into it), and is remembered as closed, so that an OUT naming it is refused.
#pragma once

class StandardDescriptors {
 public:
  // Opens /dev/null on each of them that is closed; false with errno set when that fails.
  static bool secure();
  // True for one of them that was closed when secure() ran.
  static bool closedAtStart(int descriptor);
};
