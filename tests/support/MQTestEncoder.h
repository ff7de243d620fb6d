// A test-only MQ arithmetic encoder (JPEG 2000, ITU-T T.800 Annex C.2) with the 19 contexts of the
// MG3 bit-plane coder, so that tests can make segments for the MQ decoder.
#pragma once

#include <cstdint>
#include <vector>

class MQTestEncoder {
 public:
  static const unsigned kContextCount = 19;

  // Every context in its initial state (T.800 Table D.7).
  MQTestEncoder();

  // Starts a new segment; the context states stay as they were.
  void restart();
  void encode(unsigned cx, unsigned bit);
  // Ends the segment (FLUSH) and returns its bytes; a final 0xFF is dropped.
  std::vector<uint8_t> finish();

 private:
  void renormalize();
  void byteOut();

  uint32_t a_ = 0x8000;
  uint32_t c_ = 0;
  int ct_ = 12;
  // The bytes written so far behind one placeholder byte, which a carry may reach but never leaves.
  std::vector<uint8_t> out_;
  uint8_t index_[kContextCount];
  uint8_t mps_[kContextCount];
};
