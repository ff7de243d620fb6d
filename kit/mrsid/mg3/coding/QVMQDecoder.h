// The adaptive binary arithmetic (MQ) decoder of the MG3 bit planes: the JPEG 2000 coder with its
// 47-state probability table, 19 contexts, conditional exchange and 0xFF bit stuffing. Every plane is
// its own segment; the contexts carry their adapted states from plane to plane of one band.
//
// The decoding step is a static function over a register record and one context byte, so that a coder
// running a whole plane can keep copies of both in locals (where the compiler holds them in registers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quovane {

// The registers of one segment: A, the code register C (bits 16 to 31 are compared with Qe, the lower
// bits hold bits read ahead), the bit count CT and the byte input.
struct QVMQRegisters {
  uint32_t a = 0x8000;
  uint32_t c = 0;
  unsigned ct = 0;
  bool lastWasFF = false;
  const uint8_t *cur = nullptr;
  const uint8_t *end = nullptr;
};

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
  unsigned decode(unsigned cx) { return decodeStep(regs_, contexts_[cx]); }

  // The state (0 to 46) and the MPS of context `cx`.
  unsigned state(unsigned cx) const { return contexts_[cx] >> 1; }
  unsigned mps(unsigned cx) const { return contexts_[cx] & 1u; }

  // The registers after start, and the context bytes (state << 1 | MPS), for a coder that decodes on
  // copies of its own and writes the contexts back.
  const QVMQRegisters &registers() const { return regs_; }
  uint8_t *contexts() { return contexts_; }

  // One DECODE step on the given registers in the context whose byte is `state`.
  static inline unsigned decodeStep(QVMQRegisters &r, uint8_t &state);

 private:
  static inline unsigned nextByte(QVMQRegisters &r);
  static inline void byteIn(QVMQRegisters &r);
  static inline void renormalize(QVMQRegisters &r);

  static const std::array<Transition, 94> kTransitions;

  QVMQRegisters regs_;
  uint8_t contexts_[kContextCount];
};

inline unsigned QVMQDecoder::nextByte(QVMQRegisters &r) {
  if (r.cur != r.end) return *r.cur++;
  // The end-of-data supplier: 1 bits for ever, respecting the stuffing after a real 0xFF.
  return r.lastWasFF ? 0x7F : 0xFF;
}

inline void QVMQDecoder::byteIn(QVMQRegisters &r) {
  const unsigned b = nextByte(r);
  if (r.lastWasFF) {
    // After 0xFF a byte carries seven bits; its top bit is a carry into the bits before.
    r.c += b << 9;
    r.ct = 7;
  } else {
    r.c += b << 8;
    r.ct = 8;
  }
  r.lastWasFF = b == 0xFF;
}

inline void QVMQDecoder::renormalize(QVMQRegisters &r) {
  do {
    if (r.ct == 0) byteIn(r);
    r.a <<= 1;
    r.c <<= 1;
    --r.ct;
  } while ((r.a & 0x8000) == 0);
}

inline unsigned QVMQDecoder::decodeStep(QVMQRegisters &r, uint8_t &state) {
  const Transition &t = kTransitions[state];
  const uint32_t qe = t.qe;
  const unsigned mps = state & 1u;
  r.a -= qe;
  if ((r.c >> 16) < qe) {
    // The lower sub-interval: the LPS, unless the exchange gave it to the MPS.
    const bool exchanged = r.a < qe;
    r.a = qe;
    state = exchanged ? t.afterMps : t.afterLps;
    renormalize(r);
    return exchanged ? mps : mps ^ 1u;
  }
  r.c -= qe << 16;
  if (r.a & 0x8000) return mps;
  const bool exchanged = r.a < qe;
  state = exchanged ? t.afterLps : t.afterMps;
  renormalize(r);
  return exchanged ? mps ^ 1u : mps;
}

}  // namespace Quovane
