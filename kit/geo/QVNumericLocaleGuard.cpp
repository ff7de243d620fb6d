/*
 * Gives the calling thread the C numeric locale until destruction, which must happen on that same
 * thread.
 */
#include "QVNumericLocaleGuard.h"

namespace Quovane {

QVNumericLocaleGuard::QVNumericLocaleGuard() {
  // The thread's locale with only its numeric category replaced.
  locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
  if (base == static_cast<locale_t>(0)) {
    status_ = QV_STATUS_OUT_OF_MEMORY;
    return;
  }
  // On success newlocale takes over base, so only the failure branch frees it.
  numericC_ = newlocale(LC_NUMERIC_MASK, "C", base);
  if (numericC_ == static_cast<locale_t>(0)) {
    freelocale(base);
    status_ = QV_STATUS_SETLOCALE_FAILED;
    return;
  }
  previous_ = uselocale(numericC_);
}

QVNumericLocaleGuard::~QVNumericLocaleGuard() {
  if (numericC_ == static_cast<locale_t>(0)) return;
  uselocale(previous_);
  freelocale(numericC_);
}

}  // namespace Quovane
