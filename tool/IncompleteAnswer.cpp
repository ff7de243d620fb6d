/*
 * Throws for memory or a fault; a failed read alone passes.
 */
#include "IncompleteAnswer.h"

void IncompleteAnswer::unlessWhole(const CallWatch &watch, const std::string &what) {
  if (watch.ranOut() || watch.faulted()) throw IncompleteAnswer(what + watch.cause());
}
