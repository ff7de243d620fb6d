// A plain MQ decoder (JPEG 2000, ITU-T T.800 Annex C.3) that renormalises one bit at a time and reads one
// byte whenever its 8-bit look-ahead runs out: the straightforward form of the algorithm, kept as the
// reference that the tuned decoder must match decision for decision, on any bytes at all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mg3test {

class MQPlainDecoder {
 public:
  static const unsigned kContextCount = 19;

  // Every context in its initial state (T.800 Table D.7): state 4, 3 and 46 for contexts 0, 17 and
  // 18, state 0 for the others, MPS 0.
  MQPlainDecoder() {
    for (unsigned cx = 0; cx < kContextCount; ++cx) {
      state_[cx] = cx == 0 ? 4 : cx == 17 ? 3 : cx == 18 ? 46 : 0;
      mps_[cx] = 0;
    }
  }

  // INITDEC on a segment of `length` bytes; the context states stay as they were.
  void start(const uint8_t *data, size_t length) {
    cur_ = data;
    end_ = data + length;
    lastWasFF_ = false;
    const unsigned first = nextByte();
    lastWasFF_ = first == 0xFF;
    c_ = first << 16;
    byteIn();
    c_ <<= 7;
    ct_ -= 7;
    a_ = 0x8000;
  }

  unsigned decode(unsigned cx) {
    const uint32_t qe = kQe[state_[cx]];
    const unsigned mps = mps_[cx];
    a_ -= qe;
    unsigned bit;
    if ((c_ >> 16) < qe) {
      bit = a_ < qe ? mpsExchange(cx, mps) : lpsExchange(cx, mps);
      a_ = qe;
    } else {
      c_ -= qe << 16;
      if (a_ & 0x8000) return mps;
      bit = a_ < qe ? lpsExchange(cx, mps) : mpsExchange(cx, mps);
    }
    renormalize();
    return bit;
  }

  // The state (0 to 46) and the MPS of context `cx`.
  unsigned state(unsigned cx) const { return state_[cx]; }
  unsigned mps(unsigned cx) const { return mps_[cx]; }

 private:
  unsigned mpsExchange(unsigned cx, unsigned mps) {
    state_[cx] = kNmps[state_[cx]];
    return mps;
  }

  unsigned lpsExchange(unsigned cx, unsigned mps) {
    if (switches(state_[cx])) mps_[cx] = static_cast<uint8_t>(mps ^ 1u);
    state_[cx] = kNlps[state_[cx]];
    return mps ^ 1u;
  }

  // Past the end: 0xFF bytes, or 0x7F right after a real 0xFF, so 1 bits for ever.
  unsigned nextByte() {
    if (cur_ != end_) return *cur_++;
    return lastWasFF_ ? 0x7F : 0xFF;
  }

  // A byte after 0xFF brings seven bits; its top bit adds into the bits before.
  void byteIn() {
    const unsigned b = nextByte();
    if (lastWasFF_) {
      c_ += b << 9;
      ct_ = 7;
    } else {
      c_ += b << 8;
      ct_ = 8;
    }
    lastWasFF_ = b == 0xFF;
  }

  void renormalize() {
    do {
      if (ct_ == 0) byteIn();
      a_ <<= 1;
      c_ <<= 1;
      --ct_;
    } while ((a_ & 0x8000) == 0);
  }

  // T.800 Table C.2 by columns: Qe, the next state after an MPS and after an LPS, and whether an LPS
  // switches the MPS.
  static constexpr uint16_t kQe[47] = {0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
                                       0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
                                       0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
                                       0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
                                       0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
  static constexpr uint8_t kNmps[47] = {1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                        33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};
  static constexpr uint8_t kNlps[47] = {1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14,
                                        15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                                        30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};
  static bool switches(unsigned state) { return state == 0 || state == 6 || state == 14; }

  uint32_t a_ = 0x8000;
  uint32_t c_ = 0;
  unsigned ct_ = 0;
  bool lastWasFF_ = false;
  const uint8_t *cur_ = nullptr;
  const uint8_t *end_ = nullptr;
  uint8_t state_[kContextCount];
  uint8_t mps_[kContextCount];
};

}  // namespace mg3test
