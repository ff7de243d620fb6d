// The host's byte stream. Modes: 0 none, 1 read, 2 write.
#pragma once

#include "velimcore/VelimApi.h"

namespace Velim {

class VELIM_API DataStreamInterface {
 public:
  enum Mode { ModeNone = 0, ModeRead = 1, ModeWrite = 2 };

  virtual ~DataStreamInterface();
  // `bytesRead` is the count delivered, or -1 when nothing was.
  virtual void read(int count, void *buffer, int &bytesRead) = 0;
  virtual bool write(int count, const void *data) = 0;
  virtual bool selectMode(int mode) = 0;
  virtual bool rewind() = 0;
  virtual void close() = 0;
};

}  // namespace Velim
