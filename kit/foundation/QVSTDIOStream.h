// A stream over a C stream that the caller owns and closes; the indented WKT printer writes through one.
// It is open exactly while a C stream is set.
#pragma once

#include <cstdio>

#include "QVIOStreamInf.h"

namespace Quovane {

class QVSTDIOStream : public QVIOStreamInf {
 public:
  QVSTDIOStream() = default;
  ~QVSTDIOStream() override = default;
  QVSTDIOStream(const QVSTDIOStream &) = delete;
  QVSTDIOStream &operator=(const QVSTDIOStream &) = delete;

  bool isAtEnd() override;
  bool isOpen() override;
  QVStatusCode open() override;
  QVStatusCode close() override;
  uint32_t read(void *buffer, uint32_t count) override;
  uint32_t write(const void *data, uint32_t count) override;
  // Positions are those of the 32-bit C calls.
  QVStatusCode seek(int64_t offset, QVIOSeekOrigin origin) override;
  int64_t tell() override;
  QVIOStreamInf *clone() override;
  QVStatusCode getErrorStatus() override;
  const char *getStreamId() override;

  virtual QVStatusCode setFile(FILE *file);

  int flush();
  int error();
  void clearError();

 private:
  FILE *file_ = nullptr;
};

}  // namespace Quovane
