#include "IncompleteAnswer.h"

void IncompleteAnswer::unlessWhole(const MemoryWatch &watch, const std::string &what) {
  if (watch.ranOut() || watch.faulted()) throw IncompleteAnswer(what + watch.cause());
}
