#include "QVGdalMessages.h"

#include <new>

#include "QVGdalLog.h"
#include "cpl_error.h"

namespace Quovane {

namespace {

void CPL_STDCALL collect(CPLErr level, CPLErrorNum number, const char *message) {
  static_cast<QVGdalMessages *>(CPLGetErrorHandlerUserData())->add(message);
  QVGdalLog::write(level, number, message);
}

}  // namespace

QVGdalMessages::QVGdalMessages() { CPLPushErrorHandlerEx(collect, this); }

QVGdalMessages::~QVGdalMessages() { CPLPopErrorHandler(); }

void QVGdalMessages::add(const char *message) {
  if (message == nullptr) return;
  try {
    if (!text_.empty()) text_ += '\n';
    text_ += message;
  } catch (const std::bad_alloc &) {
    // The kit's work goes on without the message.
  }
}

}  // namespace Quovane
