// The markers and the code-block symbol alphabet of generation-2 MrSID files, shared by the header,
// table and band-block records and by the block decoder.
#pragma once

#include <cstdint>

namespace Quovane {
namespace MG2Format {

constexpr uint8_t kMarkerLead = 0xFF;
constexpr uint8_t kMetadataOffsetMarker = 0xD0;
constexpr uint8_t kMetadataBlockMarker = 0xD1;
constexpr uint8_t kCropMarker = 0xD2;
constexpr uint8_t kHeaderEndMarker = 0xD3;
constexpr uint8_t kSubbandTableMarker = 0xAC;
constexpr uint8_t kBandBlockMarker = 0xAA;
constexpr uint8_t kCodeBlockMarker = 0xA3;

// Code-block symbols: runs of zeros up to this value are coded directly.
constexpr uint8_t kLongestDirectZeroRun = 100;
constexpr uint8_t kPositive8 = 101;
constexpr uint8_t kNegative8 = 102;
constexpr uint8_t kPositive16 = 103;
constexpr uint8_t kNegative16 = 104;
constexpr uint8_t kZeroRun8 = 105;
constexpr uint8_t kZeroRun16 = 106;
constexpr uint8_t kFirstValueSymbol = 107;
// A value symbol carries symbol - kValueSymbolBias (-73 to 75).
constexpr int32_t kValueSymbolBias = 180;

constexpr uint32_t kCodeLengths = 16;
constexpr uint32_t kMaxSymbols = 256;

// Bounds that keep every derived size and shift well defined: 3L + 1 subbands and shifts by L.
constexpr uint32_t kMaxLevels = 31;
constexpr uint32_t kMaxDimension = 0x7FFFFFFF;
// The most colour components an image can have (CMYK).
constexpr uint32_t kMaxBands = 4;

// The number of subbands of an image of the given number of levels.
constexpr uint32_t subbandCount(uint32_t levels) { return 3 * levels + 1; }

}  // namespace MG2Format
}  // namespace Quovane
