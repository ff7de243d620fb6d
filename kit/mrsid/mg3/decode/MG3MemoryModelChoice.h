// How a plane source picks the memory model of an image's plane store: from the model its reader asked
// for, the environment variables that steer it and the size estimate.
#pragma once

#include <cstdint>

#include "QVStatus.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/planes/MG3MemoryModel.h"

namespace Quovane {

// QV_MG3_MEMORY_MODEL, read anew on every call: its first 6 characters those of "partial", else its
// first 4 "full", else its first 7 "default" (case-sensitive); unset or anything else keeps model.
MG3MemoryModel mg3MemoryModelFromEnvironment(MG3MemoryModel model);

// The model a plane store is built with: the environment's choice, the estimate's when that is the
// default (full below 2^28 bytes), and full wherever the planeset is not pipe-ordered (order 1) and
// data-first (layout 2) with major version 0. Fails only when the estimate does.
QVStatusCode mg3ResolveMemoryModel(MG3MemoryModel model, const MG3ImageInfo &info, const MG3PlanesetPacket &planeset,
                                   MG3MemoryModel &out);

// True when MG3_USE_STREAM_BUFFERS is set to any value.
bool mg3UseStreamBuffers();

}  // namespace Quovane
