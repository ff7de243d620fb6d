// The adaptive binary arithmetic (MQ) decoder of the MG3 bit planes: the JPEG 2000 coder with its
// 47-state probability table, 19 contexts, conditional exchange and 0xFF bit stuffing. Every plane is
// its own segment; the contexts carry their adapted states from plane to plane of one band.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quovane {

class QVMQDecoder {
 public:
  static const unsigned kContextCount = 19;

  // One row of the probability table, for one (state, MPS) pair: Qe, and the packed context byte
  // (state << 1 | MPS) that follows an MPS and an LPS decision, the MPS switch already applied.
  struct Transition {
    uint16_t qe;
    uint8_t afterMps;
    uint8_t afterLps;
  };

  // Every context in its initial state.
  QVMQDecoder();

  // Takes a segment of `length` bytes and runs INITDEC on it; the context states stay as they were.
  // Past its end the segment continues with 1 bits, as if a marker had been met.
  void start(const uint8_t *data, size_t length);

  // One decision in context `cx` (below kContextCount).
  inline unsigned decode(unsigned cx);

 private:
  inline unsigned nextByte();
  inline void byteIn();
  inline void renormalize();

  static const std::array<Transition, 94> kTransitions;

  uint32_t a_ = 0x8000;
  // The code register: bits 16 to 31 are compared with Qe, the lower bits hold bits read ahead.
  uint32_t c_ = 0;
  unsigned ct_ = 0;
  bool lastWasFF_ = false;
  const uint8_t *cur_ = nullptr;
  const uint8_t *end_ = nullptr;
  uint8_t contexts_[kContextCount];
};

inline unsigned QVMQDecoder::nextByte() {
  if (cur_ != end_) return *cur_++;
  // The end-of-data supplier: 1 bits for ever, respecting the stuffing after a real 0xFF.
  return lastWasFF_ ? 0x7F : 0xFF;
}

inline void QVMQDecoder::byteIn() {
  const unsigned b = nextByte();
  if (lastWasFF_) {
    // After 0xFF a byte carries seven bits; its top bit is a carry into the bits before.
    c_ += b << 9;
    ct_ = 7;
  } else {
    c_ += b << 8;
    ct_ = 8;
  }
  lastWasFF_ = b == 0xFF;
}

inline void QVMQDecoder::renormalize() {
  do {
    if (ct_ == 0) byteIn();
    a_ <<= 1;
    c_ <<= 1;
    --ct_;
  } while ((a_ & 0x8000) == 0);
}

inline unsigned QVMQDecoder::decode(unsigned cx) {
  uint8_t &state = contexts_[cx];
  const Transition &t = kTransitions[state];
  const uint32_t qe = t.qe;
  const unsigned mps = state & 1u;
  a_ -= qe;
  if ((c_ >> 16) < qe) {
    // The lower sub-interval: the LPS, unless the exchange gave it to the MPS.
    const bool exchanged = a_ < qe;
    a_ = qe;
    state = exchanged ? t.afterMps : t.afterLps;
    renormalize();
    return exchanged ? mps : mps ^ 1u;
  }
  c_ -= qe << 16;
  if (a_ & 0x8000) return mps;
  const bool exchanged = a_ < qe;
  state = exchanged ? t.afterLps : t.afterMps;
  renormalize();
  return exchanged ? mps ^ 1u : mps;
}

}  // namespace Quovane
