// A growable in-memory stream with replaceable memory functions; packet writers build payloads in it
// and readers parse metadata blocks from it. Its data stays across close and open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QVIOStreamInf.h"

namespace Quovane {

class QVIODynamicMemStream : public QVIOStreamInf {
 public:
  typedef void *(*AllocateFunction)(size_t size);
  typedef void (*FreeFunction)(void *block);
  typedef void *(*ReallocateFunction)(void *block, size_t size);

  QVIODynamicMemStream();
  ~QVIODynamicMemStream() override;
  QVIODynamicMemStream(const QVIODynamicMemStream &) = delete;
  QVIODynamicMemStream &operator=(const QVIODynamicMemStream &) = delete;

  bool isAtEnd() override;
  bool isOpen() override;
  QVStatusCode open() override;
  QVStatusCode close() override;
  uint32_t read(void *buffer, uint32_t count) override;
  uint32_t write(const void *data, uint32_t count) override;
  QVStatusCode seek(int64_t offset, QVIOSeekOrigin origin) override;
  int64_t tell() override;
  QVIOStreamInf *clone() override;
  QVStatusCode getErrorStatus() override;
  const char *getStreamId() override;

  // Adopts the memory functions (reallocate may be null) and allocates the first buffer. A buffer held
  // from before is freed with the functions that made it. The stream stays closed until open.
  virtual QVStatusCode initialize(uint32_t initialSize, AllocateFunction allocate, FreeFunction release,
                                  ReallocateFunction reallocate, float growth);
  // The same with the memory functions kept; growth must lie in (1, 2].
  virtual QVStatusCode initialize(uint32_t initialSize, float growth);

  // Hands the buffer to the caller, who frees it with this stream's free function; leaves the stream
  // empty and closed.
  QVStatusCode detachBuffer(uint8_t **buffer);

 private:
  static constexpr uint32_t kClosedPosition = UINT32_MAX;

  QVStatusCode checkReinitialize(float growth) const;
  QVStatusCode allocateFirst(uint32_t initialSize, float growth);
  void releaseBuffer();
  bool reserve(uint64_t need);

  uint8_t *buffer_ = nullptr;
  uint32_t initialSize_ = 0;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
  uint32_t position_ = kClosedPosition;
  bool open_ = false;
  AllocateFunction allocate_;
  FreeFunction free_;
  ReallocateFunction reallocate_;
  QVStatusCode errorStatus_ = QV_STATUS_FAILURE;
  bool atEnd_ = false;
  float growth_ = 0.0f;
};

}  // namespace Quovane
