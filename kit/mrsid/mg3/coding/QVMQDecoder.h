// The adaptive binary arithmetic (MQ) decoder of the MG3 bit planes: the JPEG 2000 coder with its
// 47-state probability table, 19 contexts, conditional exchange and 0xFF bit stuffing. Every plane is
// its own segment; the contexts carry their adapted states from plane to plane of one band.
//
// The decoding step is a static function over a register record and one context word, so that a coder
// running a whole plane can keep copies of both in locals (where the compiler holds them in registers).
// It decides exactly as the plain algorithm of T.800 Annex C.3 does, on any bytes, but without a branch on
// the decision: both sub-intervals are worked out and one is chosen by masks, since the compare of C with
// Qe is what no predictor can learn. It renormalises in one shift and reads the segment up to six bytes
// ahead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Quovane {

// The registers of one segment: A, kept 16 places up so that its leading zeros are the renormalising
// shift; the code register C, whose bits 48 to 63 are compared with Qe and whose ct bits below (up to
// 48) hold the bits read ahead, all lower bits 0; the byte input.
struct QVMQRegisters {
  uint32_t a = 0x80000000u;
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

  // The context words that follow a decision from one row, the MPS switch applied: after an MPS in the
  // low 32 bits, after an LPS in the high ones, so that one load fetches both.
  using Transition = uint64_t;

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
  // Reads ahead as many whole bytes as fit below the look-ahead, at once, when none of them is 0xFF, none
  // follows one and the segment holds eight more bytes; false, reading nothing, otherwise.
  static inline bool takeWholeBytes(QVMQRegisters &r);
  // Shifts C by `bits` (A is shifted already).
  static inline void renormalize(QVMQRegisters &r, unsigned bits);

  static const std::array<Transition, 94> kTransitions;

  QVMQRegisters regs_;
  uint32_t contexts_[kContextCount];
};

inline bool QVMQDecoder::takeWholeBytes(QVMQRegisters &r) {
  if (r.lastWasFF || r.end - r.cur < 8) return false;
  uint64_t next;
  std::memcpy(&next, r.cur, sizeof next);
  // The bytes that fit below the look-ahead, the first one highest.
  const unsigned count = (48 - r.ct) >> 3;
  const uint64_t bytes = __builtin_bswap64(next) >> (64 - 8 * count);
  // A 0xFF among them changes how many bits the byte after it brings.
  const uint64_t inverted = ~bytes;
  if ((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) return false;
  r.c += bytes << (48 - r.ct - 8 * count);
  r.ct += 8 * count;
  r.cur += count;
  return true;
}

inline void QVMQDecoder::renormalize(QVMQRegisters &r, unsigned bits) {
  if (r.ct < bits && !takeWholeBytes(r)) {
    r = shiftedWithBytes(r, bits);
    return;
  }
  r.c <<= bits;
  r.ct -= bits;
}

inline unsigned QVMQDecoder::decodeStep(QVMQRegisters &r, uint32_t &context) {
  const uint32_t word = context;
  const uint32_t qe = word & 0xFFFF0000u;  // Qe on the scale of A
  const uint64_t qeHigh = uint64_t{qe} << 32;
  const Transition next = kTransitions[word & kRowMask];
  // The upper sub-interval is A - Qe wide; C below Qe lies in the lower one, Qe wide. Whichever is the
  // smaller of the two holds the LPS (the conditional exchange).
  const uint32_t upperA = r.a - qe;
  const uint64_t lower = 0u - uint64_t{r.c < qeHigh};
  const uint32_t lps = static_cast<uint32_t>(lower & 1u) ^ uint32_t { upperA < qe };
  const uint32_t lower32 = static_cast<uint32_t>(lower);
  const uint32_t a = (qe & lower32) | (upperA & ~lower32);
  r.c -= qeHigh & ~lower;
  // Only an A that stays at 0x8000 or above (in the upper sub-interval: Qe is always below) needs no
  // shift, and leaves the context as it was; that is as unpredictable as the decision, so the word is
  // chosen by a mask too, taken from the sign of A - Qe rather than from the shift, which comes later.
  const unsigned bits = static_cast<unsigned>(__builtin_clz(a));
  const uint32_t moved = static_cast<uint32_t>(next >> (lps << 5));
  const uint32_t kept = static_cast<uint32_t>(static_cast<int32_t>(upperA) >> 31) & ~lower32;
  context = (word & kept) | (moved & ~kept);
  r.a = a << bits;
  renormalize(r, bits);
  return (word & 1u) ^ lps;
}

}  // namespace Quovane
