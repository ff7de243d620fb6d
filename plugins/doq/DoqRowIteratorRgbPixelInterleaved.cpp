#include "DoqRowIteratorRgbPixelInterleaved.h"

#include <cstring>

#include "HostCallGuard.h"
#include "velimcore/RowBuffer.h"

namespace {

void expandTail(const unsigned char *in, unsigned char *out, int from, int pixels) {
  for (int i = from; i < pixels; ++i) {
    out[4 * i] = in[3 * i];
    out[4 * i + 1] = in[3 * i + 1];
    out[4 * i + 2] = in[3 * i + 2];
    out[4 * i + 3] = 255;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels per byte shuffle; the 16-byte load reads 4 bytes past the 12 it uses, so the loop stops
// while 6 pixels remain.
__attribute__((target("ssse3"))) void expandWithShuffles(const unsigned char *in, unsigned char *out, int pixels) {
  typedef unsigned char Bytes16 __attribute__((vector_size(16)));
  const Bytes16 opaque = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  int i = 0;
  for (; i + 6 <= pixels; i += 4) {
    Bytes16 v;
    std::memcpy(&v, in + 3 * i, sizeof v);
    // Indices 16 and up pick from opaque; g++ (12 and later) and clang both know this form.
    const Bytes16 o = __builtin_shufflevector(v, opaque, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
    std::memcpy(out + 4 * i, &o, sizeof o);
  }
  expandTail(in, out, i, pixels);
}
#endif

// Writes `pixels` pixels of red, green, blue bytes as red, green, blue, 255, with byte shuffles where
// the processor has them.
void expandToFourBytes(const unsigned char *in, unsigned char *out, int pixels) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) return expandWithShuffles(in, out, pixels);
#endif
  expandTail(in, out, 0, pixels);
}

}  // namespace

bool DoqRowIteratorRgbPixelInterleaved::beginRows() {
  DoqRowIterator::beginRows();
  return PluginFrame::guardHostCall(false, [&] {
    fileRow_.assign(static_cast<std::size_t>(readLength()), 0);
    begun_ = true;
    return true;
  });
}

void DoqRowIteratorRgbPixelInterleaved::endRows() {
  std::vector<unsigned char>().swap(fileRow_);
  begun_ = false;
}

bool DoqRowIteratorRgbPixelInterleaved::readRow(Velim::RowBuffer &row) {
  return PluginFrame::guardHostCall(false, [&] {
    if (!begun_) return false;
    // The host may change the region after beginRows: the buffer follows it.
    const std::size_t length = static_cast<std::size_t>(readLength());
    if (fileRow_.size() != length) fileRow_.assign(length, 0);
    const int got = readCurrentRow(fileRow_.data());
    expandToFourBytes(fileRow_.data(), row.data(), got / 3);
    return static_cast<std::size_t>(got) == length;
  });
}
