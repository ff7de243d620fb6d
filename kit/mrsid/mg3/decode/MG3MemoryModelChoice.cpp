/*
 * Settles the memory model in a fixed order: the environment overrides the request, the size
 * estimate replaces a default, and the planeset's form has the last word. The environment is read
 * on each call, so a later change affects the stores and readers made after it.
 */
#include "mg3/decode/MG3MemoryModelChoice.h"

#include <cstdlib>
#include <cstring>

#include "mg3/container/MG3MemoryEstimate.h"

namespace Quovane {

namespace {

const uint64_t kFullTableLimit = uint64_t(1) << 28;

}  // namespace

MG3MemoryModel mg3MemoryModelFromEnvironment(MG3MemoryModel model) {
  const char *value = std::getenv("QV_MG3_MEMORY_MODEL");
  if (!value) return model;
  // Only the prefix counts: "fullest" selects full, while "Full" keeps the caller's model.
  if (std::strncmp(value, "partial", 6) == 0) return MG3_MEMORY_MODEL_PARTIAL;
  if (std::strncmp(value, "full", 4) == 0) return MG3_MEMORY_MODEL_FULL;
  if (std::strncmp(value, "default", 7) == 0) return MG3_MEMORY_MODEL_DEFAULT;
  return model;
}

QVStatusCode mg3ResolveMemoryModel(MG3MemoryModel model, const MG3ImageInfo &info, const MG3PlanesetPacket &planeset,
                                   MG3MemoryModel &out) {
  model = mg3MemoryModelFromEnvironment(model);
  if (model == MG3_MEMORY_MODEL_DEFAULT) {
    uint64_t bytes;
    const QVStatusCode status = mg3EstimatePlaneIndexBytes(info, planeset.getDataSize(), bytes);
    if (status != QV_STATUS_SUCCESS) return status;
    // An estimate of 268435455 bytes gives full, 268435456 gives partial.
    model = bytes < kFullTableLimit ? MG3_MEMORY_MODEL_FULL : MG3_MEMORY_MODEL_PARTIAL;
  }
  // This comes last so that it also overrules a partial model asked for by the environment.
  if (model == MG3_MEMORY_MODEL_PARTIAL &&
      (planeset.getOrderCode() != MG3PlanesetPacket::kPipeOrder ||
       planeset.getLayout() != MG3PlanesetPacket::kDataFirst || planeset.getVersionMajor() != 0))
    model = MG3_MEMORY_MODEL_FULL;
  out = model;
  return QV_STATUS_SUCCESS;
}

bool mg3UseStreamBuffers() { return std::getenv("MG3_USE_STREAM_BUFFERS") != nullptr; }

}  // namespace Quovane
