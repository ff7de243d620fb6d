// Serves generation-2 test bytes through a kit memory stream.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "MG2Bytes.h"
#include "QVIODynamicMemStream.h"
#include "QVIOStreamUtils.h"

namespace MG2Test {

// An open memory stream holding the bytes, positioned at its start.
inline std::unique_ptr<Quovane::QVIODynamicMemStream> streamOf(const Bytes &bytes) {
  std::unique_ptr<Quovane::QVIODynamicMemStream> stream(Quovane::QVIOStreamUtils::newMemoryStream());
  if (!bytes.data.empty()) stream->write(bytes.data.data(), static_cast<uint32_t>(bytes.data.size()));
  stream->seek(0, Quovane::QV_SEEK_FROM_START);
  return stream;
}

inline std::unique_ptr<Quovane::QVIODynamicMemStream> streamOf(const std::vector<uint8_t> &bytes) {
  return streamOf(Bytes{bytes});
}

// Everything written to the stream so far.
inline std::vector<uint8_t> contentsOf(Quovane::QVIODynamicMemStream &stream) {
  const int64_t size = Quovane::QVIOStreamUtils::getSize(stream);
  std::vector<uint8_t> data(static_cast<size_t>(size));
  stream.seek(0, Quovane::QV_SEEK_FROM_START);
  if (size > 0) stream.read(data.data(), static_cast<uint32_t>(size));
  return data;
}

}  // namespace MG2Test
