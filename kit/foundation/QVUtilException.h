// The one exception of the kit: carries a status code out of constructors and deeply nested decoders
// that cannot return one. Thrown by value, caught by const reference.
#pragma once

#include "QVStatus.h"

namespace Quovane {

class QVUtilException {
 public:
  explicit QVUtilException(QVStatusCode status) : status_(status) {}
  QVUtilException(const QVUtilException &other) = default;
  QVUtilException &operator=(const QVUtilException &other) = default;
  virtual ~QVUtilException() = default;

  QVStatusCode getStatus() const { return status_; }

 private:
  QVStatusCode status_;
};

}  // namespace Quovane
