/*
 * Collects bits in a pending byte that survives between put calls and hands each full byte to
 * emit, the one place where stuffing happens.
 */
#include "MG2BitWriter.h"

namespace MG2Test {

void MG2BitWriter::emit(uint8_t byte) {
  bytes_.push_back(byte);
  if (byte == 0xFF) bytes_.push_back(0x00);
}

void MG2BitWriter::put(uint32_t value, uint32_t count) {
  for (uint32_t i = count; i-- > 0;) {
    current_ = (current_ << 1) | ((value >> i) & 1u);
    if (++filled_ == 8) {
      emit(uint8_t(current_));
      current_ = 0;
      filled_ = 0;
    }
  }
}

std::vector<uint8_t> MG2BitWriter::finish() {
  // Padding goes through put, so a last byte that fills up to FF is stuffed too.
  if (filled_ != 0) put(0xFF, 8 - filled_);
  std::vector<uint8_t> out;
  out.swap(bytes_);
  return out;
}

}  // namespace MG2Test
