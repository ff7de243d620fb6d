// The plain form of the plane passes of one subblock band: contexts counted from the neighbours' states
// (not looked up in flag words), MQ decisions from the plain bit-at-a-time decoder, raw bits read one by
// one. The reference that the kit's pass must match plane by plane on any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MG3BandCoder.h"
#include "MG3BitPlaneEncoder.h"
#include "MQPlainDecoder.h"

namespace mg3test {

class SubblockPlainDecoder {
 public:
  SubblockPlainDecoder(int width, int height, uint8_t subband, const Window &window)
      : width_(width), window_(window), coder_(width, height, subband), values_(size_t(width) * height, 0) {}

  // One pass of the plane whose magnitude bit is `bit` over the window, on the band's carried contexts.
  void decodePlane(const uint8_t *data, size_t length, bool raw, uint32_t bit) {
    const uint8_t *cur = data, *end = data + length;
    unsigned byte = 0, left = 0;
    if (!raw) mq_.start(data, length);
    const auto next = [&](unsigned cx) -> unsigned {
      if (!raw) return mq_.decode(cx);
      if (left == 0) {
        byte = cur != end ? *cur++ : 0;
        left = 8;
      }
      return (byte >> --left) & 1u;
    };
    for (int y = window_.y0; y <= window_.y1; ++y)
      for (int x = window_.x0; x <= window_.x1; ++x) {
        Coefficient &state = coder_(x, y);
        uint32_t &v = values_[size_t(y) * width_ + x];
        if (state.significant) {
          if (next(coder_.refinementContext(x, y))) v |= bit;
          state.refined = true;
          continue;
        }
        if (!next(coder_.zeroCodingContext(x, y))) continue;
        unsigned context, prediction;
        coder_.signContext(x, y, context, prediction);
        state.negative = (next(context) ^ prediction) != 0;
        v |= bit | (state.negative ? 0x80000000u : 0);
        state.significant = true;
        state.seenDiagonally = !raw;
      }
  }

  // Sign-magnitude values of the w x h band, 0 outside the window.
  const std::vector<uint32_t> &values() const { return values_; }
  const MQPlainDecoder &mq() const { return mq_; }

 private:
  int width_;
  Window window_;
  BandCoder coder_;
  MQPlainDecoder mq_;
  std::vector<uint32_t> values_;
};

}  // namespace mg3test
