// Drives one file through a codec as the host does: identify it, open it when the codec answers 0, and
// for each of the first frames print its properties and correlation as `velim info` does and deliver a
// few rows through the tool's own row reader: whole, of a region and sub-sampled.
#pragma once

#include <cstdint>
#include <string>

#include "velimcore/FindFileInterface.h"
#include "velimcore/ImageFormatCodec.h"

// Points the frame's string loader at a language resource library of the build's bin folder, as
// newFormatCodec does for a deliverable beside it.
void useResourceLibrary(const std::string &name);
// How many decodes behind the codec failed since the last call, for a codec whose decodes can be seen.
using FailedDecodes = uint64_t (*)();

// The finder is the one the host hands the codec: it must outlive the codec. With failedDecodes, a row
// that the codec delivers after a decode of the same read failed stops the program: a failure reported as
// success.
void readAsTheHost(Velim::ImageFormatCodec &codec, Velim::FindFileInterface &finder, const std::string &path,
                   FailedDecodes failedDecodes = nullptr);
