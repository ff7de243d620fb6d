// The display strings of a deliverable, read by number from its language resource library. The
// library's path is stored when a codec is made; the library is opened as a data file on the first
// string load and stays open until another path is stored.
#pragma once

#include "ResourceStringProvider.h"
#include "velimcore/StringBuffer.h"
#include "win32layer.h"

// Longest stored path, terminator included.
const int resourceDllPathCapacity = 2048;

// Frees an open resource library, then stores the path (cut to 2047 characters).
void setResourceDllPath(const WCHAR *path);
// The string as wide text and true; a number the library lacks gives the empty wide text and true.
// Without a library (none stored, or it cannot be opened): the empty single-byte text and false, and
// the next call tries again. Memory that runs out, the library's load included, throws std::bad_alloc.
bool loadResourceString(unsigned id, Velim::StringBuffer &out);
// The frame does not own the provider.
void setResourceStringProvider(ResourceStringProvider *provider);
