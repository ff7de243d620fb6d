/*
 * Wraps LumenoStreamIo in free functions that report failure through return values, mostly -1 or
 * null. A stream from openReadStream belongs to the caller until closeStream deletes it. The
 * separate canCreateFile probe uses the file system directly.
 */
#include "LumenoStreamFunctions.h"

#include <memory>

#include "velimcore/VELIMException.h"
#include "win32layer.h"

LumenoStreamIo *openReadStream(const Velim::FileSpecifier &file) {
  std::unique_ptr<LumenoStreamIo> stream(new LumenoStreamIo());
  try {
    stream->open(file, false);
  } catch (Velim::VELIMException *error) {
    // The exception is thrown by pointer, so the catcher owns it and must delete it; the
    // unique_ptr frees the stream.
    delete error;
    return nullptr;
  }
  return stream.release();
}

void closeStream(LumenoStreamIo *stream) {
  if (!stream) return;
  stream->close();
  delete stream;
}

int seekStream(LumenoStreamIo *stream, int offset, int cOrigin) {
  if (!stream) return -1;
  int origin = LumenoStreamIo::FromStart;
  if (cOrigin == SEEK_CUR)
    origin = LumenoStreamIo::FromCurrent;
  else if (cOrigin == SEEK_END)
    origin = LumenoStreamIo::FromEnd;
  return stream->seek(offset, origin);
}

int readStream(LumenoStreamIo *stream, int count, void *buffer) {
  int bytesRead = -1;
  if (stream) stream->read(count, buffer, bytesRead);
  return bytesRead;
}

int tellStream(LumenoStreamIo *stream) { return stream ? stream->seek(0, LumenoStreamIo::FromCurrent) : -1; }

bool streamOk(int value) { return value != -1; }

bool canCreateFile(const Velim::FileSpecifier &file) {
  const auto *path = static_cast<const WCHAR *>(file.string().data());
  int descriptor = -1;
  // _O_EXCL with _O_CREAT fails on an existing file, so the removal below only ever meets the
  // probe's own file.
  if (!path || _wsopen_s(&descriptor, path, _O_EXCL | _O_CREAT | _O_RDWR | _O_TEXT, _SH_DENYWR, _S_IWRITE) != 0 ||
      descriptor < 0)
    return false;
  // Removed while still open: the name then cannot come to stand for another file in between.
  _wremove(path);
  _close(descriptor);
  return true;
}
