// The process-wide status data store: lists of records that may describe the last error. The store is
// absent until initialize; while it is absent, pushes, begin and end do nothing and pops answer
// QV_STATUS_STATUS_DATA_UNAVAILABLE. It has no lock: only the thread that opens a file uses it.
#pragma once

#include <cstdint>

#include "QVFilePath.h"
#include "QVStatus.h"

namespace Quovane {
namespace QVStatusData {

QVStatusCode initialize();
bool isInitialized();

// Starts a new list in progress (dropping the old one) with the status as its first record.
void begin(QVStatusCode status);
// Each appends one record to the list in progress; out of memory throws QVUtilException.
void pushUint32(uint32_t value);
void pushInt32(int32_t value);
void pushDouble(double value);
void pushString(const char *text);
void pushFilePath(const QVFilePath &path);
// The list in progress becomes the committed list.
void end();

// The committed list becomes the list being read and its first record, a status, is taken off.
QVStatusCode popStatus(QVStatusCode &status);
// Each takes the next record off the list being read when it is of the type asked for; a record of
// another type stays and the answer is QV_STATUS_STATUS_DATA_TYPE_MISMATCH.
QVStatusCode popUint32(uint32_t &value);
QVStatusCode popInt32(int32_t &value);
QVStatusCode popDouble(double &value);
// The caller frees the new copy with delete[].
QVStatusCode popString(char *&text);
QVStatusCode popFilePath(QVFilePath &path);

QVStatusCode discardCommitted();
QVStatusCode discardReading();
QVStatusCode terminate();

}  // namespace QVStatusData
}  // namespace Quovane
