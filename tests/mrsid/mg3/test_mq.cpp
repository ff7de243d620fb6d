#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "MQTestEncoder.h"
#include "T88Vector.h"
#include "mg3/coding/QVMQDecoder.h"

using namespace Quovane;
using mg3test::kT88Coded;
using mg3test::kT88Decisions;

namespace {

using Bytes = std::vector<uint8_t>;

// Contexts 1 to 16 start in state 0.
const unsigned kStateZeroContext = 1;

struct Symbol {
  unsigned cx, bit;
};
using Symbols = std::vector<Symbol>;

Symbols t88Symbols() {
  Symbols s;
  for (uint8_t byte : kT88Decisions)
    for (int bit = 7; bit >= 0; --bit) s.push_back({kStateZeroContext, (byte >> bit) & 1u});
  return s;
}

// Decodes the contexts of `wanted` from one segment, on the given decoder's carried states.
std::vector<unsigned> decodeSegment(QVMQDecoder &dec, const Bytes &segment, const Symbols &wanted) {
  dec.start(segment.data(), segment.size());
  std::vector<unsigned> bits;
  for (const Symbol &s : wanted) bits.push_back(dec.decode(s.cx));
  return bits;
}

std::vector<unsigned> bitsOf(const Symbols &symbols) {
  std::vector<unsigned> bits;
  for (const Symbol &s : symbols) bits.push_back(s.bit);
  return bits;
}

Bytes encodeSegment(MQTestEncoder &enc, const Symbols &symbols) {
  for (const Symbol &s : symbols) enc.encode(s.cx, s.bit);
  return enc.finish();
}

// Symbols over every context, each context with its own probability of a 1, from strongly skewed to
// even, so that the states climb high and the MPS switches.
Symbols randomSymbols(std::mt19937 &rng, size_t count) {
  std::uniform_int_distribution<unsigned> pickContext(0, QVMQDecoder::kContextCount - 1);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  Symbols s;
  for (size_t i = 0; i < count; ++i) {
    const unsigned cx = pickContext(rng);
    const double pOne = cx % 4 == 0 ? 0.01 : cx % 4 == 1 ? 0.97 : cx % 4 == 2 ? 0.3 : 0.5;
    s.push_back({cx, uniform(rng) < pOne ? 1u : 0u});
  }
  return s;
}

// A long decision sequence over several contexts, to compare two segments that must decode alike.
Symbols probe() {
  Symbols s;
  for (unsigned i = 0; i < 600; ++i) s.push_back({i % QVMQDecoder::kContextCount, 0});
  return s;
}

Bytes padded(Bytes segment, std::initializer_list<uint8_t> pattern, size_t repeats) {
  for (size_t i = 0; i < repeats; ++i) segment.insert(segment.end(), pattern);
  return segment;
}

}  // namespace

TEST(MQStandard, DecodesTheT88TestSequence) {
  QVMQDecoder dec;
  EXPECT_EQ(decodeSegment(dec, kT88Coded, t88Symbols()), bitsOf(t88Symbols()));
}

TEST(MQStandard, TestEncoderReproducesTheT88Bytes) {
  MQTestEncoder enc;
  EXPECT_EQ(encodeSegment(enc, t88Symbols()), kT88Coded);
}

// An all-ones stream in a fresh state-0 context: A = 0x8000 - 0x5601 leaves the upper part smaller
// than Qe, so the exchange gives the LPS, 1.
TEST(MQStandard, EmptySegmentFirstDecisionIsTheExchangedLps) {
  QVMQDecoder dec;
  dec.start(nullptr, 0);
  EXPECT_EQ(dec.decode(kStateZeroContext), 1u);
}

TEST(MQEndOfData, EmptySegmentReadsOnesForEver) {
  QVMQDecoder empty, ones;
  EXPECT_EQ(decodeSegment(empty, {}, probe()), decodeSegment(ones, padded({}, {0xFF, 0x7F}, 200), probe()));
}

TEST(MQEndOfData, SegmentEndingInFFContinuesWith7F) {
  const Bytes segment = {0x12, 0x9C, 0xFF};
  QVMQDecoder cut, continued;
  EXPECT_EQ(decodeSegment(cut, segment, probe()),
            decodeSegment(continued, padded(padded(segment, {0x7F}, 1), {0xFF, 0x7F}, 200), probe()));
}

TEST(MQEndOfData, SegmentEndingInOtherByteContinuesWithFF) {
  const Bytes segment = {0x12, 0x9C, 0x40};
  QVMQDecoder cut, continued;
  EXPECT_EQ(decodeSegment(cut, segment, probe()),
            decodeSegment(continued, padded(segment, {0xFF, 0x7F}, 200), probe()));
}

TEST(MQRoundTrip, RandomSymbolsOverEveryContext) {
  std::mt19937 rng(1234);
  for (size_t count : {0u, 1u, 2u, 17u, 1000u, 40000u}) {
    const Symbols symbols = randomSymbols(rng, count);
    MQTestEncoder enc;
    QVMQDecoder dec;
    EXPECT_EQ(decodeSegment(dec, encodeSegment(enc, symbols), symbols), bitsOf(symbols)) << count;
  }
}

// The planes of one band are separate segments on carried contexts; a new band starts afresh.
TEST(MQRoundTrip, ContextsCarryAcrossSegments) {
  std::mt19937 rng(99);
  const Symbols first = randomSymbols(rng, 5000), second = randomSymbols(rng, 5000);
  MQTestEncoder enc;
  const Bytes a = encodeSegment(enc, first), b = encodeSegment(enc, second);

  QVMQDecoder carried;
  EXPECT_EQ(decodeSegment(carried, a, first), bitsOf(first));
  EXPECT_EQ(decodeSegment(carried, b, second), bitsOf(second));

  QVMQDecoder fresh;
  EXPECT_NE(decodeSegment(fresh, b, second), bitsOf(second));

  MQTestEncoder newBand;
  QVMQDecoder newDecoder;
  EXPECT_EQ(decodeSegment(newDecoder, encodeSegment(newBand, second), second), bitsOf(second));
}
