#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "MQPlainDecoder.h"
#include "MQTestEncoder.h"
#include "T88Vector.h"
#include "mg3/coding/QVMQDecoder.h"

using namespace Quovane;
using mg3test::kT88Coded;
using mg3test::kT88Decisions;
using mg3test::MQPlainDecoder;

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
template <typename Decoder>
std::vector<unsigned> decodeSegment(Decoder &dec, const Bytes &segment, const Symbols &wanted) {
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

// Where the segments of a comparison come from: the test encoder, or bytes drawn with the given shares
// of 0xFF and of bytes from 0x80 up (which carry when they follow 0xFF), the rest uniform.
struct SegmentSource {
  const char *name;
  bool encoded;
  double ff, high;
};

// A segment and the contexts to decode from it: those of the encoded symbols, if any, then random ones
// to well past its end.
struct Comparison {
  Bytes segment;
  Symbols decisions;
};

Comparison comparisonFrom(const SegmentSource &source, std::mt19937 &rng, size_t length) {
  Comparison out;
  if (source.encoded) {
    MQTestEncoder enc;
    out.decisions = randomSymbols(rng, 8 * length);
    out.segment = encodeSegment(enc, out.decisions);
  } else {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::uniform_int_distribution<unsigned> high(0x80, 0xFE), any(0x00, 0xFF);
    for (size_t i = 0; i < length; ++i) {
      const double pick = uniform(rng);
      out.segment.push_back(uint8_t(pick < source.ff ? 0xFF : pick < source.ff + source.high ? high(rng) : any(rng)));
    }
  }
  const Symbols tail = randomSymbols(rng, 16 * out.segment.size() + 100);
  out.decisions.insert(out.decisions.end(), tail.begin(), tail.end());
  return out;
}

// Every context's state and MPS, as one number each.
template <typename Decoder>
std::vector<unsigned> statesOf(const Decoder &dec) {
  std::vector<unsigned> states;
  for (unsigned cx = 0; cx < QVMQDecoder::kContextCount; ++cx) states.push_back(dec.state(cx) << 1 | dec.mps(cx));
  return states;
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

// The decoder must decide as the plain one does on any bytes, not only on what an encoder writes: every
// decision and the contexts' final states, up to and past the end of the segment, over short segments
// (where the end meets the start) and long ones, with 0xFF alone, in runs, and before carrying bytes.
TEST(MQAgainstPlainDecoder, DecidesAlikeOnAnySegment) {
  const SegmentSource sources[] = {{"encoded", true, 0, 0},
                                   {"uniform bytes", false, 0, 0},
                                   {"FF and high bytes", false, 0.4, 0.4},
                                   {"FF runs", false, 0.85, 0.1}};
  const size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 31, 64, 255, 2000};
  std::mt19937 rng(2718);
  for (const SegmentSource &source : sources)
    for (size_t length : lengths)
      for (int draw = 0; draw < (length < 10 ? 40 : 4); ++draw) {
        const Comparison c = comparisonFrom(source, rng, length);
        SCOPED_TRACE(::testing::Message() << source.name << ", " << c.segment.size() << " bytes, draw " << draw);
        QVMQDecoder dec;
        MQPlainDecoder plain;
        ASSERT_EQ(decodeSegment(dec, c.segment, c.decisions), decodeSegment(plain, c.segment, c.decisions));
        ASSERT_EQ(statesOf(dec), statesOf(plain));
      }
}

// In the uniform context (Qe 0x5601 in every decision) on 56 00 FF 80: INITDEC leaves C's compared bits
// at 0x2B00, below Qe, and A - Qe = 0x29FF is below Qe too, so decision 0 is the exchanged MPS, 0, with
// A = 0x5601 and one shift. Then C compares 0x5600 and A - Qe = 0x5601 is not below Qe: decision 1 is
// the LPS, 1. The 0x80 after 0xFF adds one to the 0xFF and so to the 00 before it; had it come in with
// the bytes read ahead, decision 1 would compare 0x5601 and give 0.
TEST(MQAgainstPlainDecoder, ACarryAfterFFWaitsForTheFFToBeShiftedIn) {
  const Bytes segment = {0x56, 0x00, 0xFF, 0x80};
  const unsigned uniform = 18;
  const Symbols expected = {{uniform, 0}, {uniform, 1}};
  QVMQDecoder dec;
  EXPECT_EQ(decodeSegment(dec, segment, expected), bitsOf(expected));
}
