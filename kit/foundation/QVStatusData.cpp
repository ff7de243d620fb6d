/*
 * Passes typed records from the code that reports an error to the code that reads it, through
 * three lists. begin and the pushes fill the list in progress, end commits it, and popStatus moves
 * it to the reading list, which the other pops empty from the front. Readers must ask for types in
 * the order they were pushed. Each hand-over replaces whatever the receiving list still held.
 */
#include "QVStatusData.h"

#include <deque>
#include <memory>
#include <new>

#include "QVStatusRecords.h"
#include "QVStringUtils.h"
#include "QVUtilException.h"

namespace Quovane {

RecordString::RecordString(const char *text) : Record(type), text_(QVStringUtils::newCopy(text)) {
  // A null text is kept as null, so only a missing copy of a real text means that memory ran out.
  if (text != nullptr && !text_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
}

namespace QVStatusData {

namespace {

typedef std::deque<std::unique_ptr<Record>> RecordList;

struct Store {
  RecordList committed;
  RecordList inProgress;
  RecordList reading;
};

Store *store = nullptr;

template <typename RecordType, typename Value>
void push(const Value &value) {
  if (store == nullptr) return;
  try {
    // The record is owned by a unique_ptr before the list grows, so it is freed if push_back
    // throws.
    store->inProgress.push_back(std::make_unique<RecordType>(value));
  } catch (const std::bad_alloc &) {
    // Gives callers one exception type to catch; the one thrown by RecordString passes through
    // unchanged.
    throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  }
}

// The next record being read when it is a RecordType, taken off the list.
template <typename RecordType>
QVStatusCode pop(std::unique_ptr<Record> &taken) {
  if (store == nullptr || store->reading.empty()) return QV_STATUS_STATUS_DATA_UNAVAILABLE;
  // Compared before anything is removed, so the caller can retry with the right type.
  if (store->reading.front()->getType() != RecordType::type) return QV_STATUS_STATUS_DATA_TYPE_MISMATCH;
  taken = std::move(store->reading.front());
  store->reading.pop_front();
  return QV_STATUS_SUCCESS;
}

template <typename RecordType, typename Value>
QVStatusCode popValue(Value &value) {
  std::unique_ptr<Record> taken;
  const QVStatusCode status = pop<RecordType>(taken);
  // The cast holds because pop has just matched the record's type. On failure value stays
  // untouched.
  if (status == QV_STATUS_SUCCESS) value = static_cast<RecordType &>(*taken).getValue();
  return status;
}

}  // namespace

QVStatusCode initialize() {
  // A second call is refused and leaves the existing records alone.
  if (store != nullptr) return QV_STATUS_STATUS_DATA_UNAVAILABLE;
  store = new (std::nothrow) Store;
  return store != nullptr ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

bool isInitialized() { return store != nullptr; }

void begin(QVStatusCode status) {
  if (store == nullptr) return;
  store->inProgress.clear();
  push<RecordStatus>(status);
}

void pushUint32(uint32_t value) { push<RecordUint32>(value); }

void pushInt32(int32_t value) { push<RecordInt32>(value); }

void pushDouble(double value) { push<RecordDouble>(value); }

void pushString(const char *text) { push<RecordString>(text); }

void pushFilePath(const QVFilePath &path) { push<RecordFileSpec>(path); }

void end() {
  if (store == nullptr) return;
  store->committed = std::move(store->inProgress);
  // A moved-from deque has no guaranteed content, so it is cleared explicitly.
  store->inProgress.clear();
}

QVStatusCode popStatus(QVStatusCode &status) {
  if (store == nullptr || store->committed.empty()) return QV_STATUS_STATUS_DATA_UNAVAILABLE;
  // Unread records of the previous error are dropped here, and a second popStatus without a new
  // end finds nothing.
  store->reading = std::move(store->committed);
  store->committed.clear();
  return popValue<RecordStatus>(status);
}

QVStatusCode popUint32(uint32_t &value) { return popValue<RecordUint32>(value); }

QVStatusCode popInt32(int32_t &value) { return popValue<RecordInt32>(value); }

QVStatusCode popDouble(double &value) { return popValue<RecordDouble>(value); }

QVStatusCode popString(char *&text) {
  std::unique_ptr<Record> taken;
  const QVStatusCode status = pop<RecordString>(taken);
  if (status != QV_STATUS_SUCCESS) return status;
  const char *value = static_cast<RecordString &>(*taken).getValue();
  // Copied while taken still owns the record, because value may point into it. The record is
  // already off the list, so a failed copy cannot be retried.
  text = QVStringUtils::newCopy(value);
  return value != nullptr && text == nullptr ? QV_STATUS_OUT_OF_MEMORY : QV_STATUS_SUCCESS;
}

QVStatusCode popFilePath(QVFilePath &path) { return popValue<RecordFileSpec>(path); }

QVStatusCode discardCommitted() {
  if (store == nullptr) return QV_STATUS_STATUS_DATA_UNAVAILABLE;
  store->committed.clear();
  return QV_STATUS_SUCCESS;
}

QVStatusCode discardReading() {
  if (store == nullptr) return QV_STATUS_STATUS_DATA_UNAVAILABLE;
  store->reading.clear();
  return QV_STATUS_SUCCESS;
}

QVStatusCode terminate() {
  if (store == nullptr) return QV_STATUS_STATUS_DATA_UNAVAILABLE;
  delete store;
  // Resetting the pointer makes later calls see an absent store and lets initialize create a new
  // one.
  store = nullptr;
  return QV_STATUS_SUCCESS;
}

}  // namespace QVStatusData
}  // namespace Quovane
