// The context look-ups of the bit-plane coder, one table read each: zero coding by the low 8 flag bits
// (significance of the eight neighbours) in the subband's variant of JPEG 2000 Table D.1, and the sign
// context with its prediction bit (Table D.3) by flag bits 4 to 11 (significance and sign of the four
// direct neighbours).
#pragma once

#include <cstdint>

#include "mg3/container/MG3Subbands.h"

namespace Quovane {

// Flag word bits of a coefficient under decoding; a neighbour sets the first twelve.
enum MG3CoefficientFlag : uint16_t {
  MG3_FLAG_SIG_LOWER_RIGHT = 0x0001,
  MG3_FLAG_SIG_LOWER_LEFT = 0x0002,
  MG3_FLAG_SIG_UPPER_RIGHT = 0x0004,
  MG3_FLAG_SIG_UPPER_LEFT = 0x0008,
  MG3_FLAG_SIG_RIGHT = 0x0010,
  MG3_FLAG_SIG_LEFT = 0x0020,
  MG3_FLAG_SIG_UPPER = 0x0040,
  MG3_FLAG_SIG_LOWER = 0x0080,
  MG3_FLAG_POS_RIGHT = 0x0100,
  MG3_FLAG_POS_LEFT = 0x0200,
  MG3_FLAG_POS_UPPER = 0x0400,
  MG3_FLAG_POS_LOWER = 0x0800,
  MG3_FLAG_REFINED = 0x1000,
  MG3_FLAG_SIGNIFICANT = 0x2000,
};

struct MG3ContextTables {
  // The three zero-coding tables.
  enum ZeroCodingKind { kLowLow = 0, kHighLow = 1, kHighHigh = 2 };

  static const unsigned kFirstSignContext = 9;
  static const unsigned kRefineFirstAlone = 14, kRefineFirst = 15, kRefineAgain = 16;

  // Subbands low horizontally code like JPEG 2000's LL and LH bands, those high only horizontally like
  // HL, and those high both ways like HH.
  static ZeroCodingKind zeroCodingKindOf(uint8_t subband) {
    if (!MG3Subbands::isHighX(subband)) return kLowLow;
    return MG3Subbands::isHighY(subband) ? kHighHigh : kHighLow;
  }
  // The zero-coding table of a kind, indexed by flags & 0xFF: contexts 0 to 8.
  static const uint8_t *zeroCoding(ZeroCodingKind kind);
  // Indexed by (flags >> 4) & 0xFF: the sign context (9 to 13) | the prediction bit << 7.
  static const uint8_t *sign();
  // 14 before the first refinement when no neighbour is significant, 15 before it otherwise, 16 after.
  static unsigned refinement(unsigned flags) {
    return (flags & MG3_FLAG_REFINED) ? kRefineAgain : (flags & 0xFF) ? kRefineFirst : kRefineFirstAlone;
  }
};

}  // namespace Quovane
