// The adaptive binary arithmetic (MQ) decoder of the MG3 bit planes: the JPEG 2000 coder with its
// 47-state probability table, 19 contexts, conditional exchange and 0xFF bit stuffing. Every plane is
// its own segment; the contexts carry their adapted states from plane to plane of one band.
//
// The decoding step is a static function over a register record and one context word, so that a coder
// running a whole plane can keep copies of both in locals (where the compiler holds them in registers).
// It decides exactly as the plain algorithm of T.800 Annex C.3 does, on any bytes, but it renormalises in
// one shift and reads the segment up to four bytes ahead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quovane {

// The registers of one segment: A, and the code register C, whose bits 48 to 63 are compared with Qe
// and whose next ct bits down hold the bits read ahead (all lower bits are 0); the byte input.
struct QVMQRegisters {
  uint32_t a = 0x8000;
  uint64_t c = 0;
  unsigned ct = 0;
  bool lastWasFF = false;
  const uint8_t *cur = nullptr;
  const uint8_t *end = nullptr;
};

class QVMQDecoder {
 public:
  static const unsigned kContextCount = 19;

  // A context word holds everything a decision needs in one load: Qe in bits 16 to 31 and, in the low
  // bits, the row of the context in the transition table (state << 1 | MPS).
  static const uint32_t kRowMask = 0x7F;

  // The context words that follow an MPS and an LPS decision from one row, the MPS switch applied.
  struct Transition {
    uint32_t afterMps;
    uint32_t afterLps;
  };

  // Every context in its initial state.
  QVMQDecoder();

  // Takes a segment of `length` bytes and runs INITDEC on it; the context states stay as they were.
  // Past its end the segment continues with 1 bits, as if a marker had been met.
  void start(const uint8_t *data, size_t length);

  // One decision in context `cx` (below kContextCount).
  unsigned decode(unsigned cx) { return decodeStep(regs_, contexts_[cx]); }

  // The state (0 to 46) and the MPS of context `cx`.
  unsigned state(unsigned cx) const { return (contexts_[cx] & kRowMask) >> 1; }
  unsigned mps(unsigned cx) const { return contexts_[cx] & 1u; }

  // The registers after start, and the context words, for a coder that decodes on copies of its own
  // and writes the contexts back.
  const QVMQRegisters &registers() const { return regs_; }
  uint32_t *contexts() { return contexts_; }

  // One DECODE step on the given registers in the context whose word is `context`.
  static inline unsigned decodeStep(QVMQRegisters &r, uint32_t &context);

 private:
  static inline bool takeByte(QVMQRegisters &r);
  static inline void fill(QVMQRegisters &r);
  static inline void shiftCode(QVMQRegisters &r, unsigned bits);
  static inline void renormalize(QVMQRegisters &r);

  static const std::array<Transition, 94> kTransitions;

  QVMQRegisters regs_;
  uint32_t contexts_[kContextCount];
};

// Appends the next byte to the look-ahead, or leaves it where it is when it would carry into bits that
// the decisions still compare: a byte from 0x80 up after 0xFF adds one to the 0xFF, and that may only
// happen once the 0xFF is in the compared bits whole, as with a decoder that reads a byte at a time.
inline bool QVMQDecoder::takeByte(QVMQRegisters &r) {
  const unsigned b = *r.cur;
  if (r.lastWasFF) {
    if (b >= 0x80 && r.ct != 0) return false;
    r.c += uint64_t{b} << (41 - r.ct);
    r.ct += 7;
  } else {
    r.c += uint64_t{b} << (40 - r.ct);
    r.ct += 8;
  }
  r.lastWasFF = b == 0xFF;
  ++r.cur;
  return true;
}

// Reads ahead until more than 24 bits wait or a byte must be held back. Every byte brings at least seven
// bits, so at most four are read; with fewer left the end is tested byte by byte, and past it the
// look-ahead is all 1 bits (the segment continues as 0xFF bytes, 0x7F after 0xFF).
inline void QVMQDecoder::fill(QVMQRegisters &r) {
  if (r.end - r.cur >= 4) {
    while (r.ct <= 24 && takeByte(r)) {
    }
    return;
  }
  while (r.ct <= 24) {
    if (r.cur == r.end) {
      r.c |= ((uint64_t{1} << (32 - r.ct)) - 1) << 16;
      r.ct = 32;
      return;
    }
    if (!takeByte(r)) return;
  }
}

inline void QVMQDecoder::shiftCode(QVMQRegisters &r, unsigned bits) {
  while (r.ct < bits) {
    fill(r);
    if (r.ct >= bits) break;
    // A byte waits behind 0xFF: shift the look-ahead in whole so that it can follow.
    r.c <<= r.ct;
    bits -= r.ct;
    r.ct = 0;
  }
  r.c <<= bits;
  r.ct -= bits;
}

inline void QVMQDecoder::renormalize(QVMQRegisters &r) {
  // A is below 0x8000 but never 0: the shift that brings its bit 15 back up is 1 to 15.
  const unsigned bits = static_cast<unsigned>(__builtin_clz(r.a)) - 16;
  r.a <<= bits;
  shiftCode(r, bits);
}

inline unsigned QVMQDecoder::decodeStep(QVMQRegisters &r, uint32_t &context) {
  const uint32_t word = context;
  const uint32_t qe = word >> 16;
  const unsigned mps = word & 1u;
  const uint64_t qeHigh = uint64_t{qe} << 48;
  r.a -= qe;
  if (r.c < qeHigh) {
    // The lower sub-interval: the LPS, unless the exchange gave it to the MPS.
    const bool exchanged = r.a < qe;
    const Transition &t = kTransitions[word & kRowMask];
    r.a = qe;
    context = exchanged ? t.afterMps : t.afterLps;
    renormalize(r);
    return exchanged ? mps : mps ^ 1u;
  }
  r.c -= qeHigh;
  if (r.a & 0x8000) return mps;
  const bool exchanged = r.a < qe;
  const Transition &t = kTransitions[word & kRowMask];
  context = exchanged ? t.afterLps : t.afterMps;
  renormalize(r);
  return exchanged ? mps ^ 1u : mps;
}

}  // namespace Quovane
