// How much of a code block its decoding reads: first what the symbols of its coefficients can take,
// so that the bytes a band holds after them (the padding after an image's last code block) stay unread,
// and more only while decoding asks for them. Whatever it reads, it decodes the coefficients and the
// resumable states that decoding all of the band's bytes gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "MG2HuffmanBuilder.h"
#include "MG2SymbolCoder.h"
#include "QVUtilException.h"
#include "mg2/coding/MG2BlockDecoder.h"
#include "mg2/coding/MG2HuffmanTree.h"
#include "mg2/format/MG2Band.h"
#include "mg2/transform/MG2CodeBlock.h"

using namespace Quovane;

namespace {

// One code block and the bytes after it, as a band of a file holds them; counts what is read of them.
class HeldBand : public MG2Band {
 public:
  explicit HeldBand(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool isEmpty() const override { return false; }
  const uint8_t *getCodeCounts() const override { return nullptr; }
  const uint8_t *getSymbols() const override { return nullptr; }
  float getQuantFactor(int32_t) const override { return 1; }
  void getCodeBlockSize(uint32_t &width, uint32_t &height) const override { width = height = 0; }
  uint32_t getCodeBlockCount() const override { return 1; }
  uint32_t getCodeBlockLength(uint32_t) const override { return uint32_t(bytes_.size() - 2); }
  QVStatusCode readCodeBlock(uint32_t, uint32_t size, const uint8_t *&data) override {
    if (size > bytes_.size()) return QV_STATUS_MG2_READ_FAILED;
    // An exact-size copy, so that a read past what was asked shows under the sanitizers.
    read_.assign(bytes_.begin(), bytes_.begin() + size);
    furthest = std::max(furthest, size);
    data = read_.data();
    return QV_STATUS_SUCCESS;
  }

  uint32_t furthest = 0;

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> read_;
};

struct Outcome {
  QVStatusCode status = QV_STATUS_SUCCESS;
  bool unfinished = false;
  std::vector<int32_t> values;
  MG2BlockState state;
  // States alike where decoding goes on from them: the bits of the current byte already used may be
  // kept or not.
  bool operator==(const Outcome &o) const {
    const auto unused = [](const MG2BlockState &s) { return uint8_t(s.currentByte << s.bitIndex); };
    return status == o.status && unfinished == o.unfinished && values == o.values &&
           (!unfinished || (state.byteOffset == o.state.byteOffset && unused(state) == unused(o.state) &&
                            state.bitIndex == o.state.bitIndex && state.nextPosition == o.state.nextPosition));
  }
};

// Decoding as the subband does: from the band's first read on.
Outcome readAndDecode(HeldBand &band, const MG2HuffmanTree &tree, const MG2Rect &rect, const MG2Rect &wanted,
                      const MG2BlockState *resume) {
  const MG2CodeBlock block{&band, &tree, true, 0, band.getCodeBlockLength(0) + 2, {}, rect, wanted, 1.0f, nullptr,
                           0,     false, 0,    0};
  Outcome out;
  try {
    const uint8_t *data = nullptr;
    const uint32_t size = block.firstReadCount();
    const QVStatusCode status = band.readCodeBlock(0, size, data);
    if (status != QV_STATUS_SUCCESS) throw QVUtilException(status);
    out.unfinished = mg2DecodeCoefficients(block, data, size, resume, out.state, out.values);
  } catch (const QVUtilException &e) {
    out.status = e.getStatus();
  }
  return out;
}

// Decoding all of the band's bytes at once.
Outcome decodeAll(const std::vector<uint8_t> &bytes, const MG2HuffmanTree &tree, const MG2Rect &rect,
                  const MG2Rect &wanted, const MG2BlockState *resume) {
  Outcome out;
  out.values.assign(size_t(wanted.width()) * size_t(wanted.height()), 0);
  try {
    out.unfinished = MG2BlockDecoder::decodeRegion(tree, bytes.data(), uint32_t(bytes.size()), out.values.data(), rect,
                                                   wanted, resume, out.state);
  } catch (const QVUtilException &e) {
    out.status = e.getStatus();
  }
  return out;
}

// Half of them 0, the others of a random spread up to what 16 raw bits hold.
std::vector<int32_t> randomCoefficients(int32_t width, int32_t height, std::mt19937 &random) {
  std::vector<int32_t> coefficients(size_t(width) * height);
  const int spread = 1 << (random() % 16);
  for (int32_t &v : coefficients) v = random() % 2 ? int32_t(random() % (2 * spread + 1)) - spread : 0;
  return coefficients;
}

struct Coded {
  MG2Test::MG2HuffmanCode code;
  std::vector<uint8_t> bytes;  // FF A3, the symbols, then what the band holds after them
};

// The code block's symbols with `idle` runs of no zeros among them (symbol 0, or a zero run of 8 raw
// bits of 0), each at a random place, followed by `after` bytes of padding.
Coded code(const std::vector<int32_t> &coefficients, uint32_t idle, size_t after, std::mt19937 &random) {
  std::vector<MG2Test::MG2Symbol> symbols = MG2Test::codeBlockSymbols(coefficients);
  for (uint32_t i = 0; i < idle; ++i) {
    const MG2Test::MG2Symbol none = random() % 2 ? MG2Test::MG2Symbol{0, 0, 0} : MG2Test::MG2Symbol{105, 8, 0};
    symbols.insert(symbols.begin() + long(random() % (symbols.size() + 1)), none);
  }
  std::vector<uint64_t> frequencies;
  MG2Test::countSymbols(symbols, frequencies);
  Coded out;
  out.code = MG2Test::buildHuffmanCode(frequencies);
  out.bytes = {0xFF, 0xA3};
  const std::vector<uint8_t> bits = MG2Test::writeSymbols(symbols, out.code);
  out.bytes.insert(out.bytes.end(), bits.begin(), bits.end());
  for (size_t i = 0; i < after; ++i) out.bytes.push_back(random() % 3 ? 0 : uint8_t(random()));
  out.bytes.insert(out.bytes.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace

TEST(MG2CodeBlockReads, PaddingAfterTheSymbolsStaysUnread) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 50; ++trial) {
    const int32_t width = 1 + random() % 64, height = 1 + random() % 64;
    const std::vector<int32_t> coefficients = randomCoefficients(width, height, random);
    const Coded coded = code(coefficients, 0, 1 << 20, random);
    const MG2HuffmanTree tree(coded.code.counts, coded.code.symbols.data());
    const MG2Rect rect{0, 0, width - 1, height - 1};
    HeldBand band(coded.bytes);
    const Outcome read = readAndDecode(band, tree, rect, rect, nullptr);
    ASSERT_EQ(read.status, QV_STATUS_SUCCESS);
    EXPECT_EQ(read.values, coefficients);
    EXPECT_LE(band.furthest, uint32_t(width * height * 8 + 8)) << width << " x " << height;
  }
}

TEST(MG2CodeBlockReads, DecodingThatAsksForMoreGetsWhatDecodingAllTheBytesGives) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 400; ++trial) {
    const int32_t width = 1 + random() % 12, height = 1 + random() % 12;
    const std::vector<int32_t> coefficients = randomCoefficients(width, height, random);
    // Up to a few times more runs of no zeros than the symbols of the coefficients can take.
    const uint32_t idle = uint32_t(random() % (40 * width * height + 1));
    Coded coded = code(coefficients, idle, random() % 64, random);
    if (trial % 4 == 3) coded.bytes.resize(2 + random() % (coded.bytes.size() - 1));  // cut short
    const MG2HuffmanTree tree(coded.code.counts, coded.code.symbols.data());
    const MG2Rect rect{0, 0, width - 1, height - 1};
    const int32_t left = random() % width, right = left + random() % (width - left);
    const int32_t split = random() % height;
    const MG2Rect top{left, 0, right, split}, below{left, split + 1, right, height - 1};

    HeldBand band(coded.bytes);
    const Outcome first = readAndDecode(band, tree, rect, top, nullptr);
    ASSERT_TRUE(first == decodeAll(coded.bytes, tree, rect, top, nullptr)) << "trial " << trial;
    if (first.status != QV_STATUS_SUCCESS || !first.unfinished || split + 1 >= height) continue;
    const Outcome second = readAndDecode(band, tree, rect, below, &first.state);
    ASSERT_TRUE(second == decodeAll(coded.bytes, tree, rect, below, &first.state)) << "trial " << trial;
  }
}

// A hand-made code block whose first read ends just after an FF inside which decoding of the top row
// stops. With all the bytes, the 00 stuffed after the FF is passed over when the FF is loaded, so decoding
// stops a byte further on than the first read alone can tell, and the rows below go on from there. The
// code: 0 a value of +1, 10 no zeros, 11 one zero. A column of nine coefficients is read 80 bytes first:
// FF A3, 77 bytes AA (four runs of no zeros each), then FF (four zeros, the first coefficient 0's), the
// stuffed 00, DB (zero, +1, zero, +1, zero) and the FF D9 that follow the data.
TEST(MG2CodeBlockReads, ADecodingThatStopsInAnFFAtTheEndOfWhatWasReadGoesOnPastItsStuffing) {
  const uint8_t counts[16] = {1, 2};
  const uint8_t symbols[] = {181, 0, 1};
  const MG2HuffmanTree tree(counts, symbols);
  std::vector<uint8_t> bytes = {0xFF, 0xA3};
  bytes.insert(bytes.end(), 77, 0xAA);
  bytes.insert(bytes.end(), {0xFF, 0x00, 0xDB, 0xFF, 0xD9});
  const MG2Rect rect{0, 0, 0, 8}, top{0, 0, 0, 0}, below{0, 1, 0, 8};
  HeldBand band(bytes);
  const Outcome first = readAndDecode(band, tree, rect, top, nullptr);
  ASSERT_EQ(first.status, QV_STATUS_SUCCESS);
  EXPECT_EQ(band.furthest, uint32_t(bytes.size()));
  EXPECT_TRUE(first.unfinished);
  EXPECT_EQ(first.values, std::vector<int32_t>{0});
  EXPECT_EQ(first.state.byteOffset, 81u);
  EXPECT_EQ(first.state.currentByte, 0xFF);
  EXPECT_EQ(first.state.bitIndex, 2u);
  const Outcome second = readAndDecode(band, tree, rect, below, &first.state);
  ASSERT_EQ(second.status, QV_STATUS_SUCCESS);
  EXPECT_FALSE(second.unfinished);
  EXPECT_EQ(second.values, (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 1, 0}));
  const Outcome whole = readAndDecode(band, tree, rect, rect, nullptr);
  EXPECT_EQ(whole.values, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 0, 1, 0}));
}
