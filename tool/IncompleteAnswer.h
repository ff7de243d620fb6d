// A codec's host call answers only that it failed (false, null, no text), and the last error it set says
// why (CallWatch). Where memory ran out or the codec met a fault, the answer is not whole: a command
// does not go on as if it were, and says why in one line instead.
#pragma once

#include <stdexcept>
#include <string>

#include "CallWatch.h"

class IncompleteAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // Throws "<what>: out of memory" or "<what>: a fault inside the codec" when the call that `watch` watched
  // ran out of memory or met a fault; else returns.
  static void unlessWhole(const CallWatch &watch, const std::string &what);
};
