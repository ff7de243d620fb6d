// The codecs' own file stream: the host's seekable stream over the runtime's descriptor calls, with a
// 4096-byte read buffer inside the object so that small reads and short relative seeks stay cheap. Its
// positions are 32-bit: a file of 2 GiB or more opens, but says that it lies beyond them.
#pragma once

#include "velimcore/FileSpecifier.h"
#include "velimcore/SeekableDataStreamInterface.h"

class LumenoStreamIo : public Velim::SeekableDataStreamInterface {
 public:
  static constexpr int kBufferBytes = 4096;
  // The size from which a file lies beyond the stream's positions: 2 GiB.
  static constexpr long long kBeyondPositions = 1LL << 31;

  LumenoStreamIo();
  // Opens the file for reading; throws the VELIMException* of open.
  explicit LumenoStreamIo(Velim::FileSpecifier file);
  ~LumenoStreamIo() override;
  LumenoStreamIo(const LumenoStreamIo &) = delete;
  LumenoStreamIo &operator=(const LumenoStreamIo &) = delete;

  void read(int count, void *buffer, int &bytesRead) override;
  bool write(int count, const void *data) override;
  bool selectMode(int mode) override;
  bool rewind() override;
  void close() override;
  int seek(int offset, int origin) override;
  // Acts only while no mode is set; throws a new VELIMException when the file does not open.
  virtual void open(Velim::FileSpecifier file, bool forWriting);
  // Whether the file open for reading has kBeyondPositions bytes or more, so that the stream cannot reach
  // all of it; measured when it opened.
  bool isBeyondPositions() const { return beyondPositions_; }
  // Whether the last read met a failure of the file rather than its end: a system read that failed (the
  // platform left its cause in the thread's last error), so that what it delivered says nothing of where
  // the file ends.
  bool readFailed() const { return readFailed_; }

 private:
  bool isOpen() const { return descriptor_ > 0; }
  void fillBuffer();
  // One system read, keeping track of where the descriptor stands.
  int systemRead(void *into, int count);
  int logicalPosition() const;
  // Moves the descriptor and drops the buffered bytes; answers the new position, or the unchanged
  // logical position when the move failed.
  int moveDescriptor(int offset, int cOrigin);

  int descriptor_;
  int mode_;
  unsigned char *cursor_;
  int remaining_;
  int filled_;
  long long descriptorAt_;  // the descriptor's position when known, else -1
  bool beyondPositions_;
  bool readFailed_;
  unsigned char buffer_[kBufferBytes];
};
