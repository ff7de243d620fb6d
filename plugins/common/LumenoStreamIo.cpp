/*
 * Reads files through a buffer and writes them straight to the descriptor. An open fixes the mode
 * until close. While reading, the descriptor stands ahead of the caller's logical position by
 * remaining_ bytes, and the reading and seeking methods all keep to that relation. descriptorAt_
 * remembers where the descriptor stands, or -1 when unknown, so that repeated seeks to the same
 * place cost no system call.
 */
#include "LumenoStreamIo.h"

#include <climits>
#include <cstring>

#include "velimcore/AsciiStringBuffer.h"
#include "velimcore/VELIMException.h"
#include "win32layer.h"

LumenoStreamIo::LumenoStreamIo()
    : descriptor_(-1),
      mode_(ModeNone),
      cursor_(buffer_),
      remaining_(0),
      filled_(0),
      descriptorAt_(-1),
      beyondPositions_(false),
      readFailed_(false) {}

LumenoStreamIo::LumenoStreamIo(Velim::FileSpecifier file) : LumenoStreamIo() { open(std::move(file), false); }

LumenoStreamIo::~LumenoStreamIo() {
  if (descriptor_ >= 0) _close(descriptor_);
}

void LumenoStreamIo::open(Velim::FileSpecifier file, bool forWriting) {
  // A stream that already has a mode ignores a second open; close must come first.
  if (mode_ != ModeNone) return;
  const auto *path = static_cast<const WCHAR *>(file.string().data());
  int descriptor = -1;
  if (path) {
    if (forWriting)
      _wsopen_s(&descriptor, path, _O_BINARY | _O_CREAT | _O_RDWR, _SH_DENYRW, _S_IWRITE);
    else
      _wsopen_s(&descriptor, path, _O_BINARY | _O_RDONLY, _SH_DENYWR, _S_IREAD);
  }
  if (descriptor < 1) {
    // Descriptor 0 counts as no file, so it is given back here rather than kept unusable.
    if (descriptor == 0) _close(descriptor);
    throw new Velim::VELIMException(Velim::AsciiStringBuffer("Bad File name. Cannot open file."));
  }
  descriptor_ = descriptor;
  selectMode(forWriting ? ModeWrite : ModeRead);
  if (forWriting) return;
  beyondPositions_ = _lseeki64(descriptor_, 0, SEEK_END) >= kBeyondPositions;
  // The size query above left the descriptor at the end of the file, so reading must be set back
  // to the start.
  rewind();
}

void LumenoStreamIo::fillBuffer() {
  cursor_ = buffer_;
  const int got = systemRead(buffer_, kBufferBytes);
  // A failed read buffers nothing, as the end of the file does.
  filled_ = got > 0 ? got : 0;
  remaining_ = filled_;
}

void LumenoStreamIo::read(int count, void *buffer, int &bytesRead) {
  bytesRead = -1;
  // Cleared on each call, so afterwards it tells a failed read from the end of the file, which
  // both give -1 when nothing was delivered.
  readFailed_ = false;
  if (mode_ != ModeRead || count < 1 || !isOpen()) return;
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
      cursor_ = buffer_;
      remaining_ = 0;
    }
    // A whole buffer or more still wanted goes straight to the caller: the same bytes, one system
    // read, and no copy.
    if (count - delivered >= kBufferBytes) {
      const int got = systemRead(out + delivered, count - delivered);
      filled_ = 0;
      if (got <= 0) break;
      delivered += got;
      continue;
    }
    fillBuffer();
    if (remaining_ == 0) break;
  }
  // Bytes already delivered count as success even if a later system read failed or met the end.
  if (delivered > 0) bytesRead = delivered;
}

bool LumenoStreamIo::write(int count, const void *data) {
  if (mode_ != ModeWrite || !isOpen() || count < 0) return false;
  // Writing moves the descriptor without tracking it, so the remembered place is dropped.
  descriptorAt_ = -1;
  return _write(descriptor_, data, static_cast<unsigned int>(count)) == count;
}

// The first call on an open stream settles the mode; later calls only answer whether it matches.
// The rewind has no effect in write mode.
bool LumenoStreamIo::selectMode(int mode) {
  if (mode_ == ModeNone && isOpen()) {
    mode_ = mode;
    rewind();
  }
  return mode_ == mode && isOpen();
}

bool LumenoStreamIo::rewind() {
  if (mode_ != ModeRead || !isOpen()) return false;
  const LONG at = _lseek(descriptor_, 0, SEEK_SET);
  descriptorAt_ = at;
  cursor_ = buffer_;
  remaining_ = 0;
  filled_ = 0;
  return at == 0;
}

void LumenoStreamIo::close() {
  if (isOpen()) _close(descriptor_);
  descriptor_ = -1;
  descriptorAt_ = -1;
  beyondPositions_ = false;
  mode_ = ModeNone;
  cursor_ = buffer_;
  remaining_ = 0;
  filled_ = 0;
}

int LumenoStreamIo::logicalPosition() const {
  if (!isOpen()) return -1;
  const LONG at = _lseek(descriptor_, 0, SEEK_CUR);
  // With the descriptor at 4096 and 96 bytes unread, the caller stands at 4000.
  return at < 0 ? -1 : at - remaining_;
}

int LumenoStreamIo::systemRead(void *into, int count) {
  const int got = _read(descriptor_, into, static_cast<unsigned int>(count));
  // A known place of 100 plus 50 bytes read gives 150. After a failure the place is unknown, so
  // the next absolute seek asks the system.
  descriptorAt_ = got >= 0 && descriptorAt_ >= 0 ? descriptorAt_ + got : -1;
  if (got < 0) readFailed_ = true;
  return got;
}

int LumenoStreamIo::moveDescriptor(int offset, int cOrigin) {
  // Rows read one after another ask for the place the descriptor already stands at.
  const bool alreadyThere = isOpen() && cOrigin == SEEK_SET && descriptorAt_ == offset;
  const LONG at = alreadyThere ? offset : isOpen() ? _lseek(descriptor_, offset, cOrigin) : -1;
  descriptorAt_ = at >= 0 ? at : -1;
  // On failure the buffer is kept, since the unread bytes still belong to the logical position.
  if (at < 0) return logicalPosition();
  cursor_ = buffer_;
  remaining_ = 0;
  return at;
}

int LumenoStreamIo::seek(int offset, int origin) {
  switch (origin) {
    case FromStart:
      return moveDescriptor(offset, SEEK_SET);
    case FromEnd:
      return moveDescriptor(offset, SEEK_END);
    case FromCurrent:
      break;
    default:
      return logicalPosition();
  }
  const int index = filled_ - remaining_;
  if (offset == 0) return logicalPosition();
  // With nothing unread the descriptor stands at the logical position, so the offset needs no
  // correction.
  if (remaining_ == 0) return moveDescriptor(offset, SEEK_CUR);
  if (offset > 0 && offset <= remaining_) {
    cursor_ += offset;
    remaining_ -= offset;
  } else if (offset < 0 && index + offset >= 0) {
    // Stepping back inside the buffer leaves the descriptor alone. With 300 bytes filled and 100
    // unread, an offset of -50 moves the index from 200 to 150 and leaves 150 unread.
    cursor_ = buffer_ + index + offset;
    remaining_ = filled_ - (index + offset);
  } else {
    // The descriptor stands remaining bytes ahead of the logical position.
    const long long delta = static_cast<long long>(offset) - remaining_;
    // With 100 bytes unread, a move of 5000 becomes 4900 for the descriptor. A correction that no
    // longer fits an int is not attempted, and the position stays as it was.
    if (delta >= INT_MIN) return moveDescriptor(static_cast<int>(delta), SEEK_CUR);
  }
  return logicalPosition();
}
