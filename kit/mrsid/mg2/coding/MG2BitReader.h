// Reads the symbols of one code block. The plain form takes one bit at a time and walks the tree,
// with the stuffing rules applied as each byte is loaded. The table-driven form keeps up to 64
// unstuffed bits ahead, resolves the next eight bits in one lookup and hands over to the plain form
// wherever the two could differ: near the data's end and before an FF that no 00 follows. Both give
// the same symbols, statuses and states for every input.
#pragma once

#include <cstdint>

#include "QVUtilException.h"
#include "mg2/coding/MG2BlockState.h"
#include "mg2/coding/MG2HuffmanTree.h"
#include "mg2/format/MG2Format.h"

namespace Quovane {

class MG2BitReader {
 public:
  // Starts at the state's byte offset, current byte and bit index within size bytes of data.
  MG2BitReader(const MG2HuffmanTree &tree, const uint8_t *data, uint32_t size, const MG2BlockState &start,
               bool tableDriven)
      : tree_(tree), data_(data), size_(size), pos_(start.byteOffset), cur_(start.currentByte), bit_(start.bitIndex) {
    if (tableDriven && pos_ <= size_) {
      fast_ = true;
      acc_ = uint64_t(cur_) << (56 + bit_);
      bits_ = 8u - bit_;
    }
  }

  // The next symbol: true with a coefficient value, false with a run of zeros. Raises
  // QV_STATUS_MG2_CODE_OVERFLOW for a code that leads to an empty branch and QV_STATUS_MG2_READ_FAILED
  // for one that needs bits past the data.
  bool next(int32_t &value, uint64_t &run) {
    if (fast_) {
      refill();
      if (bits_ <= kLongestSymbol) toPlain();
    }
    const uint32_t symbol = fast_ ? fastSymbol() : plainSymbol();
    if (symbol <= MG2Format::kLongestDirectZeroRun) {
      run = symbol;
      return false;
    }
    if (symbol >= MG2Format::kFirstValueSymbol) {
      value = int32_t(symbol) - MG2Format::kValueSymbolBias;
      return true;
    }
    const bool short8 =
        symbol == MG2Format::kPositive8 || symbol == MG2Format::kNegative8 || symbol == MG2Format::kZeroRun8;
    const uint32_t count = short8 ? 8 : 16;
    const uint32_t raw = fast_ ? fastRaw(count) : plainRaw(count);
    switch (symbol) {
      case MG2Format::kPositive8:
      case MG2Format::kPositive16:
        value = int32_t(raw);
        return true;
      case MG2Format::kNegative8:
      case MG2Format::kNegative16:
        value = -int32_t(raw);
        return true;
      default:
        run = raw;
        return false;
    }
  }

  // True once a byte loaded was an FF that a byte other than 00 follows: a marker, where a whole-block
  // decode stops.
  bool metMarker() const { return marker_; }

  // The position reached, as the plain form holds it.
  void save(MG2BlockState &state) const {
    uint32_t pos = pos_;
    uint8_t cur = cur_, bit = bit_;
    if (fast_) plainPosition(pos, cur, bit);
    state.byteOffset = pos;
    state.currentByte = cur;
    state.bitIndex = bit;
  }

 private:
  // A code of up to 16 bits and up to 16 raw bits.
  static constexpr uint32_t kLongestSymbol = 32;

  [[noreturn]] static void fail(QVStatusCode status) { throw QVUtilException(status); }

  // Plain form: the current byte is valid while pos_ <= size_.
  uint32_t plainBit(bool raw) {
    if (pos_ > size_) fail(QV_STATUS_MG2_READ_FAILED);
    const uint32_t bit = (cur_ >> (7 - bit_)) & 1u;
    if (++bit_ == 8) load(raw);
    return bit;
  }

  // Loads the byte at pos_. After an FF, code bits skip the byte that follows; raw bits skip it only
  // when it is 00 and otherwise go on with it.
  void load(bool raw) {
    bit_ = 0;
    if (pos_ >= size_) {
      pos_ = size_ + 1;
      cur_ = 0;
      return;
    }
    cur_ = data_[pos_++];
    if (cur_ == MG2Format::kMarkerLead && pos_ < size_) {
      if (data_[pos_] != 0) marker_ = true;
      if (!raw || data_[pos_] == 0) ++pos_;
    }
  }

  uint32_t plainSymbol() {
    uint32_t node = 0;
    for (;;) {
      const uint16_t entry = tree_.branch(plainBit(false), node);
      if (entry >= MG2HuffmanTree::kFirstEmpty) fail(QV_STATUS_MG2_CODE_OVERFLOW);
      if (entry >= MG2HuffmanTree::kLeaf) return entry - MG2HuffmanTree::kLeaf;
      node = entry;
    }
  }

  uint32_t plainRaw(uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i) value = (value << 1) | plainBit(true);
    return value;
  }

  // Table-driven form: acc_ holds bits_ unstuffed bits from its top; pos_ is the next byte to load.
  void refill() {
    while (bits_ <= 56 && pos_ < size_) {
      const uint8_t byte = data_[pos_];
      uint32_t next = pos_ + 1;
      if (byte == MG2Format::kMarkerLead) {
        if (next >= size_ || data_[next] != 0) return;
        ++next;
      }
      acc_ |= uint64_t(byte) << (56 - bits_);
      bits_ += 8;
      pos_ = next;
    }
  }

  void consume(uint32_t count) {
    acc_ <<= count;
    bits_ -= count;
  }

  uint32_t fastSymbol() {
    const MG2HuffmanTree::Step &step = tree_.step(uint8_t(acc_ >> 56));
    if (step.kind == MG2HuffmanTree::Step::SYMBOL) {
      consume(step.bits);
      return step.value;
    }
    if (step.kind == MG2HuffmanTree::Step::EMPTY) fail(QV_STATUS_MG2_CODE_OVERFLOW);
    consume(8);
    uint32_t node = step.value;
    for (;;) {
      const uint16_t entry = tree_.branch(uint32_t(acc_ >> 63), node);
      consume(1);
      if (entry >= MG2HuffmanTree::kFirstEmpty) fail(QV_STATUS_MG2_CODE_OVERFLOW);
      if (entry >= MG2HuffmanTree::kLeaf) return entry - MG2HuffmanTree::kLeaf;
      node = entry;
    }
  }

  uint32_t fastRaw(uint32_t count) {
    const uint32_t value = uint32_t(acc_ >> (64 - count));
    consume(count);
    return value;
  }

  // The plain form's position for the bits still held: the byte holding the next bit is current, and
  // the whole bytes after it are given back to the data (an FF took two bytes there).
  void plainPosition(uint32_t &pos, uint8_t &cur, uint8_t &bit) const {
    const uint32_t left = bits_ % 8 == 0 ? 8 : bits_ % 8;
    cur = uint8_t(acc_ >> (64 - left));
    bit = uint8_t(8 - left);
    pos = pos_;
    for (uint32_t held = left; held < bits_; held += 8) {
      pos -= uint8_t(acc_ >> (56 - held)) == MG2Format::kMarkerLead ? 2 : 1;
    }
  }

  void toPlain() {
    plainPosition(pos_, cur_, bit_);
    fast_ = false;
  }

  const MG2HuffmanTree &tree_;
  const uint8_t *data_;
  uint32_t size_;
  uint32_t pos_;
  uint8_t cur_;
  uint8_t bit_;
  bool fast_ = false;
  bool marker_ = false;
  uint64_t acc_ = 0;
  uint32_t bits_ = 0;
};

}  // namespace Quovane
