// The adaptive binary arithmetic (MQ) decoder of the MG3 bit planes: the JPEG 2000 coder with its
// 47-state probability table, 19 contexts, conditional exchange and 0xFF bit stuffing. Every plane is
// its own segment; the contexts carry their adapted states from plane to plane of one band.
//
// The decoding step is a static function over a register record and one context word, so that a coder
// running a whole plane can keep copies of both in locals (where the compiler holds them in registers).
// It decides exactly as the plain algorithm of T.800 Annex C.3 does, on any bytes, but it renormalises in
// one shift and reads the segment up to six bytes ahead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Quovane {

// The registers of one segment: A, and the code register C, whose bits 48 to 63 are compared with Qe
// and whose ct bits below (up to 48) hold the bits read ahead, all lower bits 0; the byte input.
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
  // Puts back registers that a coder decoded on as copies.
  void setRegisters(const QVMQRegisters &r) { regs_ = r; }
  // Forgets the segment: from here on the decoder reads as past the end of one.
  void clearSegment() { regs_.cur = regs_.end = nullptr; }

  // One DECODE step on the given registers in the context whose word is `context`.
  static inline unsigned decodeStep(QVMQRegisters &r, uint32_t &context);

 private:
  // The registers after C has been shifted by `bits`, more than the look-ahead holds, with bytes read
  // as needed. Rare, so out of line, and on copies, so that a caller's registers need not leave its
  // locals.
  static QVMQRegisters shiftedWithBytes(QVMQRegisters r, unsigned bits);
  static inline void renormalize(QVMQRegisters &r);

  static const std::array<Transition, 94> kTransitions;

  QVMQRegisters regs_;
  uint32_t contexts_[kContextCount];
};

inline void QVMQDecoder::renormalize(QVMQRegisters &r) {
  // A is below 0x8000 but never 0: the shift that brings its bit 15 back up is 1 to 15.
  const unsigned bits = static_cast<unsigned>(__builtin_clz(r.a)) - 16;
  r.a <<= bits;
  if (r.ct < bits) {
    r = shiftedWithBytes(r, bits);
    return;
  }
  r.c <<= bits;
  r.ct -= bits;
}

inline unsigned QVMQDecoder::decodeStep(QVMQRegisters &r, uint32_t &context) {
  const uint32_t word = context;
  const uint32_t qe = word >> 16;
  const unsigned mps = word & 1u;
  const uint64_t qeHigh = uint64_t{qe} << 48;
  const Transition &t = kTransitions[word & kRowMask];
  r.a -= qe;
  unsigned bit;
  if (r.c < qeHigh) {
    // The lower sub-interval: the LPS, unless the exchange gave it to the MPS.
    const bool exchanged = r.a < qe;
    r.a = qe;
    context = exchanged ? t.afterMps : t.afterLps;
    bit = exchanged ? mps : mps ^ 1u;
  } else {
    r.c -= qeHigh;
    if (r.a & 0x8000) return mps;
    const bool exchanged = r.a < qe;
    context = exchanged ? t.afterLps : t.afterMps;
    bit = exchanged ? mps ^ 1u : mps;
  }
  renormalize(r);
  return bit;
}

}  // namespace Quovane
