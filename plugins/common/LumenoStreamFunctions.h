// The free stream functions the codecs call on a LumenoStreamIo (C seek origins, null-tolerant), and
// the probe that answers whether a file can be created at a path.
#pragma once

#include "LumenoStreamIo.h"

// A new stream open for reading, or null when the file does not open. Memory that runs out throws
// std::bad_alloc, for the entry point's guard to tell the host.
LumenoStreamIo *openReadStream(const Velim::FileSpecifier &file);
// Closes and deletes; nothing for null.
void closeStream(LumenoStreamIo *stream);
// Seeks with SEEK_SET, SEEK_CUR or SEEK_END (anything else counts as SEEK_SET); answers the position.
int seekStream(LumenoStreamIo *stream, int offset, int cOrigin);
// Bytes delivered, or -1.
int readStream(LumenoStreamIo *stream, int count, void *buffer);
// The logical position, or -1 for null.
int tellStream(LumenoStreamIo *stream);
bool streamOk(int value);
// True only where no file of that name exists and one can be created; the probe file is removed.
bool canCreateFile(const Velim::FileSpecifier &file);
