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
    out[row].afterMps = contextWord(s.nextMps, mps);
    out[row].afterLps = contextWord(s.nextLps, mps ^ s.switchMps);
  }
  return out;
}

// Initial states of the contexts (T.800 Table D.7), MPS 0: zero coding without significant
// neighbours in state 4, the run-length context in 3, the uniform context in 46, all others in 0.
constexpr uint8_t kInitialState[QVMQDecoder::kContextCount] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 3, 46};

}  // namespace

const std::array<QVMQDecoder::Transition, 94> QVMQDecoder::kTransitions = buildTransitions();

QVMQDecoder::QVMQDecoder() {
  for (unsigned cx = 0; cx < kContextCount; ++cx) contexts_[cx] = contextWord(kInitialState[cx], 0);
}

void QVMQDecoder::start(const uint8_t *data, size_t length) {
  regs_ = QVMQRegisters();
  regs_.cur = data;
  regs_.end = data + length;
  // INITDEC: C holds the first byte and the bits of the second, 7 places up; from the empty register
  // that is 15 shifts. A carry of the second byte into a first 0xFF comes in before any decision.
  shiftCode(regs_, 15);
}

}  // namespace Quovane
