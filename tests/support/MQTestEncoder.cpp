/*
 * Codes binary decisions into MQ segments. encode() narrows the interval kept in a_ and c_,
 * renormalize() shifts both until a_ has bit 15 again, and byteOut() moves finished bits of c_ to
 * out_ each time ct_ runs down to 0. finish() flushes the register, returns the segment and calls
 * restart(), so the next encode() begins a new segment with the adapted index_ and mps_ of the
 * last one.
 */
#include "MQTestEncoder.h"

namespace {

// T.800 Table C.2 by columns: Qe, NMPS, NLPS, SWITCH of states 0 to 46.
const uint16_t kQe[47] = {0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
                          0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
                          0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
                          0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
                          0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
const uint8_t kNmps[47] = {1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16,
                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                           33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};
const uint8_t kNlps[47] = {1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14,
                           15, 16, 17, 18, 19, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                           30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};
bool switches(unsigned state) { return state == 0 || state == 6 || state == 14; }

}  // namespace

MQTestEncoder::MQTestEncoder() {
  for (unsigned cx = 0; cx < kContextCount; ++cx) {
    index_[cx] = cx == 0 ? 4 : cx == 17 ? 3 : cx == 18 ? 46 : 0;
    mps_[cx] = 0;
  }
  restart();
}

void MQTestEncoder::restart() {
  a_ = 0x8000;
  c_ = 0;
  ct_ = 12;
  out_.assign(1, 0);
}

void MQTestEncoder::encode(unsigned cx, unsigned bit) {
  const unsigned state = index_[cx];
  const uint32_t qe = kQe[state];
  a_ -= qe;
  if (bit == mps_[cx]) {
    // Conditional exchange: the more probable symbol always takes the larger part. From state 0,
    // a_ is 0x8000 - 0x5601 = 0x29FF, less than qe, so a_ becomes 0x5601 and c_ stays.
    if ((a_ & 0x8000) == 0) {
      if (a_ < qe)
        a_ = qe;
      else
        c_ += qe;
      index_[cx] = kNmps[state];
      renormalize();
    } else {
      c_ += qe;
    }
  } else {
    if (a_ < qe)
      c_ += qe;
    else
      a_ = qe;
    if (switches(state)) mps_[cx] ^= 1;
    index_[cx] = kNlps[state];
    renormalize();
  }
}

void MQTestEncoder::renormalize() {
  do {
    a_ <<= 1;
    c_ <<= 1;
    if (--ct_ == 0) byteOut();
  } while ((a_ & 0x8000) == 0);
}

void MQTestEncoder::byteOut() {
  if (out_.back() == 0xFF) {
    out_.push_back(static_cast<uint8_t>(c_ >> 20));
    c_ &= 0xFFFFF;
    ct_ = 7;
    return;
  }
  // Bit 27 is a carry into the byte already written. If it turns that byte into 0xFF, the next one
  // takes 7 bits, as after every 0xFF.
  if (c_ >= 0x8000000) {
    ++out_.back();
    if (out_.back() == 0xFF) {
      c_ &= 0x7FFFFFF;
      out_.push_back(static_cast<uint8_t>(c_ >> 20));
      c_ &= 0xFFFFF;
      ct_ = 7;
      return;
    }
    c_ &= 0x7FFFFFF;
  }
  out_.push_back(static_cast<uint8_t>(c_ >> 19));
  c_ &= 0x7FFFF;
  ct_ = 8;
}

std::vector<uint8_t> MQTestEncoder::finish() {
  const uint32_t top = c_ + a_;
  // Picks a value inside the final interval that ends in ones: with c_ 0 and a_ 0x8000, 0xFFFF is
  // too large and 0x7FFF is taken.
  c_ |= 0xFFFF;
  if (c_ >= top) c_ -= 0x8000;
  c_ <<= ct_;
  byteOut();
  c_ <<= ct_;
  byteOut();
  if (out_.back() == 0xFF) out_.pop_back();
  std::vector<uint8_t> bytes(out_.begin() + 1, out_.end());
  restart();
  return bytes;
}
