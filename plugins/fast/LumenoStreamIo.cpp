/*
 * Reads a file through one buffer, or writes to it unbuffered; the mode is chosen at opening and
 * holds until close(). While reading, the descriptor stands at the end of the buffered block,
 * remaining_ bytes ahead of the position the caller sees. Reads and seeks keep to that relation,
 * and moving the descriptor therefore discards what is buffered.
 */
#include "LumenoStreamIo.h"

#include <climits>
#include <cstring>

#include "velimcore/AsciiStringBuffer.h"
#include "velimcore/VELIMException.h"
#include "win32layer.h"

LumenoStreamIo::LumenoStreamIo() : descriptor_(-1), mode_(ModeNone), cursor_(buffer_), remaining_(0), filled_(0) {}

// The delegated constructor has finished by the time open() runs, so the destructor runs if open()
// throws; descriptor_ is still -1 then and nothing is closed.
LumenoStreamIo::LumenoStreamIo(Velim::FileSpecifier file) : LumenoStreamIo() { open(std::move(file), false); }

LumenoStreamIo::~LumenoStreamIo() {
  if (descriptor_ >= 0)
    _close(descriptor_);
}

void LumenoStreamIo::open(Velim::FileSpecifier file, bool forWriting) {
  // An object that already has a file keeps it; close() must come first.
  if (mode_ != ModeNone)
    return;
  const auto *path = static_cast<const WCHAR *>(file.string().data());
  int descriptor = -1;
  if (path) {
    // Writing shuts out other openers altogether, reading only those that want to write.
    if (forWriting)
      _wsopen_s(&descriptor, path, _O_BINARY | _O_CREAT | _O_RDWR, _SH_DENYRW, _S_IWRITE);
    else
      _wsopen_s(&descriptor, path, _O_BINARY | _O_RDONLY, _SH_DENYWR, _S_IREAD);
  }
  if (descriptor < 1) {
    // Descriptor 0 counts as no file, so it is given back here rather than kept unusable.
    if (descriptor == 0)
      _close(descriptor);
    throw new Velim::VELIMException(Velim::AsciiStringBuffer("Bad File name. Cannot open file."));
  }
  descriptor_ = descriptor;
  selectMode(forWriting ? ModeWrite : ModeRead);
}

void LumenoStreamIo::fillBuffer() {
  cursor_ = buffer_;
  const int got = _read(descriptor_, buffer_, kBufferBytes);
  // A failed read buffers nothing, as the end of the file does.
  filled_ = got > 0 ? got : 0;
  remaining_ = filled_;
}

// bytesRead is -1 both for a refused call and when not a single byte could be had; a file that
// ends early gives the smaller count. With 10 bytes buffered and 25 wanted, 10 are copied, the
// buffer is refilled and 15 more follow.
void LumenoStreamIo::read(int count, void *buffer, int &bytesRead) {
  bytesRead = -1;
  if (mode_ != ModeRead || count < 1 || !isOpen())
    return;
  auto *out = static_cast<unsigned char *>(buffer);
  int delivered = 0;
  while (delivered < count) {
    const int wanted = count - delivered;
    if (remaining_ >= wanted) {
      std::memcpy(out + delivered, cursor_, static_cast<size_t>(wanted));
      cursor_ += wanted;
      remaining_ -= wanted;
      delivered = count;
      break;
    }
    if (remaining_ > 0) {
      std::memcpy(out + delivered, cursor_, static_cast<size_t>(remaining_));
      delivered += remaining_;
    }
    // What was left has just been copied out, so overwriting the buffer loses nothing, and cursor_
    // and remaining_ are set anew.
    fillBuffer();
    if (remaining_ == 0)
      break;
  }
  if (delivered > 0)
    bytesRead = delivered;
}

bool LumenoStreamIo::write(int count, const void *data) {
  if (mode_ != ModeWrite || !isOpen() || count < 0)
    return false;
  return _write(descriptor_, data, static_cast<unsigned int>(count)) == count;
}

bool LumenoStreamIo::selectMode(int mode) {
  // The mode can only be set once per opening; a later call merely tells whether it is the one
  // asked for.
  if (mode_ == ModeNone && isOpen()) {
    mode_ = mode;
    rewind();
  }
  return mode_ == mode && isOpen();
}

bool LumenoStreamIo::rewind() {
  if (mode_ != ModeRead || !isOpen())
    return false;
  const LONG at = _lseek(descriptor_, 0, SEEK_SET);
  cursor_ = buffer_;
  remaining_ = 0;
  filled_ = 0;
  return at == 0;
}

void LumenoStreamIo::close() {
  if (isOpen())
    _close(descriptor_);
  descriptor_ = -1;
  mode_ = ModeNone;
  cursor_ = buffer_;
  remaining_ = 0;
  filled_ = 0;
}

// With the descriptor at 4096 and 1000 bytes still buffered, the caller is at 3096.
int LumenoStreamIo::logicalPosition() const {
  if (!isOpen())
    return -1;
  const LONG at = _lseek(descriptor_, 0, SEEK_CUR);
  return at < 0 ? -1 : at - remaining_;
}

// A failed move keeps the buffer, so the old position stays valid and seek() answers it.
bool LumenoStreamIo::moveDescriptor(int offset, int cOrigin) {
  if (!isOpen() || _lseek(descriptor_, offset, cOrigin) < 0)
    return false;
  cursor_ = buffer_;
  remaining_ = 0;
  return true;
}

int LumenoStreamIo::seek(int offset, int origin) {
  switch (origin) {
  case FromStart:
    moveDescriptor(offset, SEEK_SET);
    break;
  case FromEnd:
    moveDescriptor(offset, SEEK_END);
    break;
  case FromCurrent: {
    // Offset of cursor_ in the buffer, valid only while bytes remain: moveDescriptor leaves
    // filled_ as it was, so the test for remaining_ == 0 has to come before index is used.
    const int index = filled_ - remaining_;
    if (offset == 0) {
      break;
    } else if (remaining_ == 0) {
      moveDescriptor(offset, SEEK_CUR);
    } else if (offset > 0 && offset <= remaining_) {
      cursor_ += offset;
      remaining_ -= offset;
    } else if (offset < 0 && index + offset >= 0) {
      // With 4096 bytes filled and 1000 remaining, index is 3096; an offset of -96 puts the cursor
      // at 3000 and leaves 1096.
      cursor_ = buffer_ + index + offset;
      remaining_ = filled_ - (index + offset);
    } else {
      // The descriptor stands remaining bytes ahead of the logical position.
      const long long delta = static_cast<long long>(offset) - remaining_;
      // Seeking 1500 ahead with 1000 buffered moves the descriptor by 500. A delta below the int
      // range moves nothing.
      if (delta >= INT_MIN)
        moveDescriptor(static_cast<int>(delta), SEEK_CUR);
    }
    break;
  }
  default:
    break;
  }
  return logicalPosition();
}
