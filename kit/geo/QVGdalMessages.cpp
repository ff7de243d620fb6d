/*
 * Gathers GDAL's messages while an object lives, through a handler that the constructor pushes and
 * the destructor pops, so nested objects must end in reverse order. The handler also passes each
 * message to QVGdalLog, which fromProj does not. The memory flag is shared by all objects and
 * outlives them until forgetMemory.
 */
#include "QVGdalMessages.h"

#include <cstring>
#include <new>

#include "QVGdalLog.h"
#include "QVProjDatabaseOpen.h"
#include "cpl_error.h"

namespace Quovane {

namespace {

// Guarded by the GDAL mutex, which every use of the libraries holds.
bool memoryTold = false;

void CPL_STDCALL collect(CPLErr level, CPLErrorNum number, const char *message) {
  if (number == CPLE_OutOfMemory) memoryTold = true;
  static_cast<QVGdalMessages *>(CPLGetErrorHandlerUserData())->add(message);
  QVGdalLog::write(level, number, message);
}

}  // namespace

QVGdalMessages::QVGdalMessages() { CPLPushErrorHandlerEx(collect, this); }

QVGdalMessages::~QVGdalMessages() { CPLPopErrorHandler(); }

void QVGdalMessages::add(const char *message) {
  if (message == nullptr) return;
  // Messages from fromProj come without their number, so only the wording can show that memory ran
  // out.
  if (std::strstr(message, "std::bad_alloc") != nullptr || std::strstr(message, "out of memory") != nullptr ||
      QVProjDatabaseOpen::ranOut(message))
    memoryTold = true;
  try {
    if (!text_.empty()) text_ += '\n';
    text_ += message;
  } catch (const std::bad_alloc &) {
    // The kit's work goes on without the message.
  }
}

void QVGdalMessages::fromProj(void *messages, int, const char *message) {
  static_cast<QVGdalMessages *>(messages)->add(message);
}

bool QVGdalMessages::toldOfMemory() { return memoryTold; }

void QVGdalMessages::forgetMemory() { memoryTold = false; }

}  // namespace Quovane
