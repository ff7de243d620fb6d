#include "mg3/coding/QVMQDecoder.h"

namespace Quovane {

namespace {

// The probability estimation table of JPEG 2000 (ITU-T T.800 Table C.2): Qe, the next state after
// an MPS and after an LPS, and whether an LPS switches the MPS.
struct ProbabilityState {
  uint16_t qe;
  uint8_t nextMps, nextLps, switchMps;
};

constexpr ProbabilityState kStates[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

constexpr uint32_t contextWord(unsigned state, unsigned mps) {
  return uint32_t{kStates[state].qe} << 16 | state << 1 | mps;
}

constexpr std::array<QVMQDecoder::Transition, 94> buildTransitions() {
  std::array<QVMQDecoder::Transition, 94> out{};
  for (unsigned row = 0; row < out.size(); ++row) {
    const ProbabilityState &s = kStates[row >> 1];
    const unsigned mps = row & 1u;
    out[row] = uint64_t{contextWord(s.nextLps, mps ^ s.switchMps)} << 32 | contextWord(s.nextMps, mps);
  }
  return out;
}

// Initial states of the contexts (T.800 Table D.7), MPS 0: zero coding without significant
// neighbours in state 4, the run-length context in 3, the uniform context in 46, all others in 0.
constexpr uint8_t kInitialState[QVMQDecoder::kContextCount] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 3, 46};

// Appends the next byte to the look-ahead, or leaves it where it is when it would carry into bits that
// the decisions still compare: a byte from 0x80 up after 0xFF adds one to the 0xFF, and that may only
// happen once the 0xFF is in the compared bits whole, as with a decoder that reads a byte at a time.
// A byte goes in just below the look-ahead, which ends at bit 48 - ct; after 0xFF it brings seven bits
// and its top one lands on the last bit of the 0xFF.
bool takeByte(QVMQRegisters &r) {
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

// Reads ahead until more than 40 bits wait or a byte must be held back. Every byte brings at least seven
// bits, so at most six are read; with fewer left the end is tested byte by byte, and past it the
// look-ahead is all 1 bits (the segment continues as 0xFF bytes, 0x7F after 0xFF).
void fill(QVMQRegisters &r) {
  if (r.end - r.cur >= 6) {
    while (r.ct <= 40 && takeByte(r)) {
    }
    return;
  }
  while (r.ct <= 40) {
    if (r.cur == r.end) {
      r.c |= (uint64_t{1} << (48 - r.ct)) - 1;
      r.ct = 48;
      return;
    }
    if (!takeByte(r)) return;
  }
}

}  // namespace

const std::array<QVMQDecoder::Transition, 94> QVMQDecoder::kTransitions = buildTransitions();

QVMQDecoder::QVMQDecoder() {
  for (unsigned cx = 0; cx < kContextCount; ++cx) contexts_[cx] = contextWord(kInitialState[cx], 0);
}

QVMQRegisters QVMQDecoder::shiftedWithBytes(QVMQRegisters r, unsigned bits) {
  for (;;) {
    fill(r);
    if (r.ct >= bits) break;
    // A byte waits behind 0xFF: shift the look-ahead in whole so that it can follow.
    r.c <<= r.ct;
    bits -= r.ct;
    r.ct = 0;
  }
  r.c <<= bits;
  r.ct -= bits;
  return r;
}

void QVMQDecoder::start(const uint8_t *data, size_t length) {
  QVMQRegisters r;
  r.cur = data;
  r.end = data + length;
  // INITDEC: C holds the first byte and the bits of the second, 7 places up; from the empty register
  // that is 15 shifts. A carry of the second byte into a first 0xFF comes in before any decision.
  regs_ = shiftedWithBytes(r, 15);
}

}  // namespace Quovane
