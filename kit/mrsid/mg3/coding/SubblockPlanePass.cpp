#include "mg3/coding/SubblockPlanePass.h"

#include <cstring>

#include "mg3/coding/MG3ContextTables.h"

namespace Quovane {

namespace {

// Marks the coefficient at f significant in its neighbours' words; raw planes mark no diagonals.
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

}  // namespace

void decodeMQPlane(const SubblockPlanePass &pass, QVMQDecoder &decoder, const uint8_t *data, size_t length) {
  decoder.start(data, length);
  // Registers and context bytes in locals for the whole pass; nothing the loop stores can alias them.
  QVMQRegisters r = decoder.registers();
  uint8_t cx[QVMQDecoder::kContextCount];
  std::memcpy(cx, decoder.contexts(), sizeof cx);
  const uint8_t *const zc = pass.zeroCoding;
  const uint8_t *const sign = MG3ContextTables::sign();
  const uint32_t bit = pass.bit;
  const ptrdiff_t fs = pass.flagStride;
  const int32_t count = pass.x1 - pass.x0 + 1;
  for (int32_t y = pass.y0; y <= pass.y1; ++y) {
    uint16_t *f = pass.flags + y * fs + pass.x0;
    uint32_t *v = pass.values + y * pass.valueStride + pass.x0;
    for (int32_t n = count; n > 0; --n, ++f, ++v) {
      const unsigned flags = *f;
      if (flags & MG3_FLAG_SIGNIFICANT) {
        const unsigned one = QVMQDecoder::decodeStep(r, cx[MG3ContextTables::refinement(flags)]);
        *f = static_cast<uint16_t>(flags | MG3_FLAG_REFINED);
        *v |= one ? bit : 0;
      } else if (QVMQDecoder::decodeStep(r, cx[zc[flags & 0xFF]])) {
        const unsigned s = sign[(flags >> 4) & 0xFF];
        const unsigned negative = QVMQDecoder::decodeStep(r, cx[s & 0x7F]) ^ (s >> 7);
        *v |= bit | negative << 31;
        markSignificant<true>(f, fs, negative);
      }
    }
  }
  std::memcpy(decoder.contexts(), cx, sizeof cx);
}

void decodeRawPlane(const SubblockPlanePass &pass, const uint8_t *data, size_t length) {
  const uint8_t *cur = data, *const end = data + length;
  unsigned byte = 0, left = 0;
  const auto next = [&]() -> unsigned {
    if (left == 0) {
      byte = cur != end ? *cur++ : 0;
      left = 8;
    }
    return (byte >> --left) & 1u;
  };
  const uint8_t *const sign = MG3ContextTables::sign();
  const uint32_t bit = pass.bit;
  const ptrdiff_t fs = pass.flagStride;
  const int32_t count = pass.x1 - pass.x0 + 1;
  for (int32_t y = pass.y0; y <= pass.y1; ++y) {
    uint16_t *f = pass.flags + y * fs + pass.x0;
    uint32_t *v = pass.values + y * pass.valueStride + pass.x0;
    for (int32_t n = count; n > 0; --n, ++f, ++v) {
      const unsigned flags = *f;
      if (flags & MG3_FLAG_SIGNIFICANT) {
        *f = static_cast<uint16_t>(flags | MG3_FLAG_REFINED);
        *v |= next() ? bit : 0;
      } else if (next()) {
        const unsigned negative = next() ^ (sign[(flags >> 4) & 0xFF] >> 7);
        *v |= bit | negative << 31;
        markSignificant<false>(f, fs, negative);
      }
    }
  }
}

}  // namespace Quovane
