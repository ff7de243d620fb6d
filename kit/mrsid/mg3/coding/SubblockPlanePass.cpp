#include "mg3/coding/SubblockPlanePass.h"

#include <cstring>

#include "mg3/coding/MG3ContextTables.h"

namespace Quovane {

namespace {

// The decisions of an MQ-coded plane, on a copy of the decoder's registers held by value (a reference
// to them would keep them in memory) and on context words in a local array of the caller, for the
// whole pass: nothing the pass stores can alias either. Marks diagonal neighbours.
struct MQBits {
  static constexpr bool kDiagonals = true;
  QVMQRegisters r;
  uint32_t *cx;
  const uint8_t *zeroCoding;
  const uint8_t *sign;

  unsigned refinement(unsigned flags) { return QVMQDecoder::decodeStep(r, cx[MG3ContextTables::refinement(flags)]); }
  unsigned significance(unsigned flags) { return QVMQDecoder::decodeStep(r, cx[zeroCoding[flags & 0xFF]]); }
  unsigned negative(unsigned flags) {
    const unsigned s = sign[(flags >> 4) & 0xFF];
    return QVMQDecoder::decodeStep(r, cx[s & 0x7F]) ^ (s >> 7);
  }
};

// The bits of a raw plane, most significant first, 0 past the end. Marks no diagonal neighbours.
struct RawBits {
  static constexpr bool kDiagonals = false;
  const uint8_t *cur, *end;
  const uint8_t *sign;
  unsigned byte = 0, left = 0;

  unsigned next() {
    if (left == 0) {
      byte = cur != end ? *cur++ : 0;
      left = 8;
    }
    return (byte >> --left) & 1u;
  }
  unsigned refinement(unsigned) { return next(); }
  unsigned significance(unsigned) { return next(); }
  unsigned negative(unsigned flags) { return next() ^ (sign[(flags >> 4) & 0xFF] >> 7); }
};

// Marks the coefficient at f significant in its neighbours' words.
template <bool kDiagonals>
inline void markSignificant(uint16_t *f, ptrdiff_t stride, unsigned negative) {
  const unsigned positive = negative ^ 1u;
  f[0] |= MG3_FLAG_SIGNIFICANT;
  f[-1] |= static_cast<uint16_t>(MG3_FLAG_SIG_RIGHT | positive << 8);
  f[1] |= static_cast<uint16_t>(MG3_FLAG_SIG_LEFT | positive << 9);
  f[-stride] |= static_cast<uint16_t>(MG3_FLAG_SIG_LOWER | positive << 11);
  f[stride] |= static_cast<uint16_t>(MG3_FLAG_SIG_UPPER | positive << 10);
  if (kDiagonals) {
    f[-stride - 1] |= MG3_FLAG_SIG_LOWER_RIGHT;
    f[-stride + 1] |= MG3_FLAG_SIG_LOWER_LEFT;
    f[stride - 1] |= MG3_FLAG_SIG_UPPER_RIGHT;
    f[stride + 1] |= MG3_FLAG_SIG_UPPER_LEFT;
  }
}

// One raster pass over the window: a significant coefficient gets its refinement bit, any other its
// significance bit and, when that is 1, its sign.
template <typename Bits>
inline void runPass(const SubblockPlanePass &pass, Bits &bits) {
  const uint32_t bit = pass.bit;
  const ptrdiff_t fs = pass.flagStride;
  const int32_t count = pass.x1 - pass.x0 + 1;
  for (int32_t y = pass.y0; y <= pass.y1; ++y) {
    uint16_t *f = pass.flags + y * fs + pass.x0;
    uint32_t *v = pass.values + y * pass.valueStride + pass.x0;
    for (int32_t n = count; n > 0; --n, ++f, ++v) {
      const unsigned flags = *f;
      if (flags & MG3_FLAG_SIGNIFICANT) {
        *v |= bits.refinement(flags) ? bit : 0;
        *f = static_cast<uint16_t>(flags | MG3_FLAG_REFINED);
      } else if (bits.significance(flags)) {
        const unsigned negative = bits.negative(flags);
        *v |= bit | negative << 31;
        markSignificant<Bits::kDiagonals>(f, fs, negative);
      }
    }
  }
}

}  // namespace

void decodeMQPlane(const SubblockPlanePass &pass, QVMQDecoder &decoder, const uint8_t *data, size_t length) {
  decoder.start(data, length);
  uint32_t cx[QVMQDecoder::kContextCount];
  std::memcpy(cx, decoder.contexts(), sizeof cx);
  MQBits bits{decoder.registers(), cx, pass.zeroCoding, MG3ContextTables::sign()};
  runPass(pass, bits);
  std::memcpy(decoder.contexts(), cx, sizeof cx);
}

void decodeRawPlane(const SubblockPlanePass &pass, const uint8_t *data, size_t length) {
  RawBits bits{data, data + length, MG3ContextTables::sign()};
  runPass(pass, bits);
}

}  // namespace Quovane
