// Switches the calling thread's numeric locale to "C" for the life of a scope, so that GDAL reads and
// writes numbers with a '.' whatever locale the host runs in; other threads keep theirs.
#pragma once

#include <clocale>
#include <locale.h>

#include "QVStatus.h"

namespace Quovane {

class QVNumericLocaleGuard {
 public:
  QVNumericLocaleGuard();
  ~QVNumericLocaleGuard();
  QVNumericLocaleGuard(const QVNumericLocaleGuard &) = delete;
  QVNumericLocaleGuard &operator=(const QVNumericLocaleGuard &) = delete;

  // QV_STATUS_OUT_OF_MEMORY when the thread's locale cannot be copied, QV_STATUS_SETLOCALE_FAILED when
  // the "C" numeric locale cannot be made; the thread's locale is then unchanged.
  QVStatusCode getStatus() const { return status_; }

 private:
  QVStatusCode status_ = QV_STATUS_SUCCESS;
  locale_t numericC_ = nullptr;
  locale_t previous_ = nullptr;
};

}  // namespace Quovane
