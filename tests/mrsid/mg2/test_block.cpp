/*
 * Checks the decoding of code blocks from the prefix-code tree up: trees built from counts per
 * code length and a symbol list drive decodes of a wanted rectangle, of a whole block in memory
 * and of one in a stream. Hand-made blocks use a code with one byte per symbol, so their data can
 * be read off directly, while random blocks go through the test writer and back. Rectangle decodes
 * are also compared between the table-driven and the plain form. One that stops early leaves a
 * state from which a later one continues.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MG2HuffmanBuilder.h"
#include "MG2Streams.h"
#include "MG2SymbolCoder.h"
#include "QVUtilException.h"
#include "mg2/coding/MG2BlockDecoder.h"
#include "mg2/coding/MG2HuffmanTree.h"

using namespace Quovane;

namespace {

// The leaf a bit string reaches from the root, or -1 at an empty branch or an inner node.
int walk(const MG2HuffmanTree &tree, const std::string &bits) {
  uint32_t node = 0;
  for (size_t i = 0; i < bits.size(); ++i) {
    // An entry below kLeaf is the next inner node, one from kLeaf on carries a symbol, and one
    // from kFirstEmpty on has no code. The empty range lies above the leaves, so it has to be
    // tested first.
    const uint16_t entry = tree.branch(bits[i] == '1', node);
    if (entry >= MG2HuffmanTree::kFirstEmpty) return -1;
    if (entry >= MG2HuffmanTree::kLeaf) return i + 1 == bits.size() ? entry - MG2HuffmanTree::kLeaf : -1;
    node = entry;
  }
  return -1;
}

QVStatusCode buildStatus(const std::vector<uint8_t> &counts, const std::vector<uint8_t> &symbols) {
  try {
    MG2HuffmanTree tree(counts.data(), symbols.data());
    return QV_STATUS_SUCCESS;
  } catch (const QVUtilException &e) {
    return e.getStatus();
  }
}

TEST(MG2HuffmanTree, AnnexKLuminanceCountsGiveTheKnownCodes) {
  // counts[i] is the number of codes of length i + 1. Codes count up within a length and gain a 0
  // bit for the next: after 00 comes 01, which becomes 010, and the five codes of length 3 end at
  // 110, followed by 1110.
  const std::vector<uint8_t> counts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> symbols = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const MG2HuffmanTree tree(counts.data(), symbols.data());
  const char *codes[] = {"00",   "010",   "011",    "100",     "101",      "110",
                         "1110", "11110", "111110", "1111110", "11111110", "111111110"};
  for (int s = 0; s < 12; ++s) EXPECT_EQ(s, walk(tree, codes[s])) << codes[s];
  EXPECT_EQ(-1, walk(tree, "111111111"));
}

TEST(MG2HuffmanTree, TablesWithoutAPrefixCodeAreRefused) {
  std::vector<uint8_t> symbols(256);
  for (int i = 0; i < 256; ++i) symbols[i] = uint8_t(i);
  // Two codes of length 1 already use up 0 and 1. The 255 codes of length 16 do form a prefix
  // code, but need 255 inner nodes at depths 8 to 15 and 8 above them. 255 codes of length 8 and
  // two of length 9 would also fit a tree, yet make 257 symbols. A single code leaves a branch
  // empty, which is allowed.
  const struct {
    const char *name;
    std::vector<uint8_t> counts;
    QVStatusCode status;
  } cases[] = {
      {"two codes of length 1 and one of length 2",
       {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       QV_STATUS_MG2_CODE_OVERFLOW},
      {"three codes of length 1", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, QV_STATUS_MG2_CODE_OVERFLOW},
      {"255 codes of length 16 need 263 nodes",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
       QV_STATUS_MG2_CODE_OVERFLOW},
      {"more than 256 codes", {0, 0, 0, 0, 0, 0, 0, 255, 2, 0, 0, 0, 0, 0, 0, 0}, QV_STATUS_MG2_CODE_OVERFLOW},
      {"255 codes of length 8", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, QV_STATUS_SUCCESS},
      {"one code of length 1", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, QV_STATUS_SUCCESS},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> counts = c.counts;
    if (std::string(c.name) == "255 codes of length 8") {
      counts[7] = 255;
      counts[8] = 0;
    }
    EXPECT_EQ(c.status, buildStatus(counts, symbols)) << c.name;
  }
}

// A code in which list entry i has the 8-bit code i, so that each code is one byte of the data.
const std::vector<uint8_t> kList = {0, 100, 101, 102, 103, 104, 105, 106, 107, 180, 255, 3, 181, 182, 183, 184, 6, 2};

MG2HuffmanTree byteCode() {
  std::vector<uint8_t> counts(16, 0);
  // Codes of one length count up from 0, so the 18 entries take the bytes 0x00 to 0x11, and bytes
  // from 0x12 on have no symbol. Byte 0x0C is entry 12, symbol 181, which decodes to the value 1.
  counts[7] = uint8_t(kList.size());
  return MG2HuffmanTree(counts.data(), kList.data());
}

struct Outcome {
  QVStatusCode status = QV_STATUS_SUCCESS;
  bool unfinished = false;
  std::vector<int32_t> values;
  MG2BlockState state;
};

Outcome decode(const MG2HuffmanTree &tree, const std::vector<uint8_t> &data, const MG2Rect &block,
               const MG2Rect &wanted, const MG2BlockState *resume = nullptr, bool tableDriven = true) {
  Outcome out;
  out.values.assign(size_t(wanted.width() * wanted.height()), 0);
  // An exact-size copy, so that a read past the data shows under the sanitizers.
  std::vector<uint8_t> exact(data);
  try {
    out.unfinished = MG2BlockDecoder::decodeRegion(tree, exact.data(), uint32_t(exact.size()), out.values.data(), block,
                                                   wanted, resume, out.state, tableDriven);
  } catch (const QVUtilException &e) {
    out.status = e.getStatus();
  }
  return out;
}

// Puts FF A3 before and FF D9 after the body. The body is not altered, so an FF data byte in it
// has to bring its own stuffed 00.
std::vector<uint8_t> block(std::vector<uint8_t> body) {
  body.insert(body.begin(), {0xFF, 0xA3});
  body.insert(body.end(), {0xFF, 0xD9});
  return body;
}

TEST(MG2BlockDecoder, SymbolCases) {
  const MG2HuffmanTree tree = byteCode();
  std::vector<int32_t> longRun(300, 0);
  longRun[299] = -16;
  // In the first case 0B is a run of 3 zeros, 02 takes 8 raw bits (FF, its 00 skipped, gives 255),
  // 03 makes them negative (-5), 06 07 is a run of 7, and 04 takes 16 bits, FF12 = 65298. The last
  // two cases share one 4 x 3 block with the rows 1 0 0 0, 0 0 0 2 and 3 4 0 0.
  const struct {
    const char *name;
    std::vector<uint8_t> body;
    MG2Rect block, wanted;
    std::vector<int32_t> values;
  } cases[] = {
      {"edge values, a short run, raw values with FF inside, an 8-bit run",
       {0x08, 0x0A, 0x09, 0x0B, 0x02, 0xFF, 0x00, 0x03, 0x05, 0x06, 0x07, 0x04, 0xFF, 0x00, 0x12},
       {0, 0, 7, 1},
       {0, 0, 7, 1},
       {-73, 75, 0, 0, 0, 0, 255, -5, 0, 0, 0, 0, 0, 0, 0, 65298}},
      {"run 0, a 16-bit run, a negative 16-bit value",
       {0x00, 0x07, 0x01, 0x2B, 0x05, 0x00, 0x10},
       {0, 0, 299, 0},
       {0, 0, 299, 0},
       longRun},
      {"a run crossing the ends of wanted rows",
       {0x0C, 0x10, 0x0D, 0x0E, 0x0F, 0x11},
       {0, 0, 3, 2},
       {1, 0, 2, 2},
       {0, 0, 0, 0, 4, 0}},
      {"a wanted rectangle inside the code block",
       {0x0C, 0x10, 0x0D, 0x0E, 0x0F, 0x11},
       {10, 20, 13, 22},
       {10, 21, 13, 22},
       {0, 0, 0, 2, 3, 4, 0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome plain = decode(tree, block(c.body), c.block, c.wanted, nullptr, false);
    const Outcome fast = decode(tree, block(c.body), c.block, c.wanted);
    ASSERT_EQ(QV_STATUS_SUCCESS, fast.status);
    EXPECT_EQ(c.values, fast.values);
    EXPECT_EQ(c.values, plain.values);
  }
}

TEST(MG2BlockDecoder, StatesContinueWhereADecodeStopped) {
  const MG2HuffmanTree tree = byteCode();
  const std::vector<uint8_t> data = block({0x0C, 0x10, 0x0D, 0x0E, 0x0F, 0x11});
  const MG2Rect cb{0, 0, 3, 2};
  // The run of six zeros ends at column 2 of row 1, just where the wanted rectangle ends. The next
  // symbol is the 2 in column 3, which a resumed decode of row 2 has to pass over, along with any
  // unwanted values after it.
  const Outcome first = decode(tree, data, cb, {1, 1, 2, 1});
  ASSERT_TRUE(first.unfinished);
  EXPECT_EQ((std::vector<int32_t>{0, 0}), first.values);
  const Outcome rest = decode(tree, data, cb, {1, 2, 2, 2}, &first.state);
  EXPECT_EQ((std::vector<int32_t>{4, 0}), rest.values);
  EXPECT_TRUE(rest.unfinished) << "the wanted rectangle stops short of the right edge";
  const Outcome corner = decode(tree, data, cb, {0, 2, 3, 2}, &first.state);
  EXPECT_EQ((std::vector<int32_t>{3, 4, 0, 0}), corner.values);
  EXPECT_FALSE(corner.unfinished) << "a decode that ends at the bottom-right corner leaves no state";
}

TEST(MG2BlockDecoder, EmptyBlocksMarkersAndShortData) {
  const MG2HuffmanTree tree = byteCode();
  const MG2Rect cb{0, 0, 7, 1};
  const Outcome empty = decode(tree, {0xFF, 0xA3, 0xFF, 0xD9}, cb, cb);
  EXPECT_EQ(QV_STATUS_SUCCESS, empty.status);
  EXPECT_FALSE(empty.unfinished);
  EXPECT_EQ(std::vector<int32_t>(16, 0), empty.values);
  const Outcome next = decode(tree, {0xFF, 0xA3, 0xFF, 0xA3, 0x08, 0x08}, cb, cb);
  EXPECT_EQ(std::vector<int32_t>(16, 0), next.values) << "FF A3 of the next code block";
  EXPECT_EQ(QV_STATUS_MG2_BLOCK_MARKER, decode(tree, {0xFF, 0xA4, 0x08, 0xFF, 0xD9}, cb, cb).status);
  EXPECT_EQ(QV_STATUS_MG2_BLOCK_MARKER, decode(tree, {0xFF}, cb, cb).status);
  EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, decode(tree, {0xFF, 0xA3, 0x08}, cb, cb).status);
  for (bool tableDriven : {false, true}) {
    const Outcome truncated = decode(tree, {0xFF, 0xA3, 0x08, 0x08, 0x08}, cb, cb, nullptr, tableDriven);
    EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, truncated.status);
  }

  // The only code is the bit 0, so two zero bytes hold sixteen values of 1. In 0x80 the first bit
  // is 1, which leads to the empty branch.
  std::vector<uint8_t> counts(16, 0);
  counts[0] = 1;
  const uint8_t one[] = {181};
  const MG2HuffmanTree single(counts.data(), one);
  EXPECT_EQ(std::vector<int32_t>(16, 1), decode(single, {0xFF, 0xA3, 0x00, 0x00, 0xFF, 0xD9}, cb, cb).values);
  EXPECT_EQ(QV_STATUS_MG2_CODE_OVERFLOW, decode(single, {0xFF, 0xA3, 0x80, 0x00, 0xFF, 0xD9}, cb, cb).status);
}

// Whole code blocks in the byte code above (each symbol one byte), from memory and from a stream at an
// offset: values up to the symbol during which the data met a marker.
TEST(MG2BlockDecoder, WholeBlocksFromMemoryAndFromAStream) {
  const MG2HuffmanTree tree = byteCode();
  using Values = std::vector<int16_t>;
  // Capacity counts values: 0x01 is a run of 100 zeros and fails by one in a room of 99. Raw 8000
  // is 32768 after 04, too large for 16 signed bits, but -32768 after 05. A lone FF at the end
  // could begin a marker or a stuffed byte, so it counts as a failed read.
  const struct {
    const char *name;
    std::vector<uint8_t> data;
    uint32_t capacity;
    QVStatusCode status;
    Values values;
  } cases[] = {
      {"values and a run up to the marker", {0xFF, 0xA3, 0x0C, 0x0B, 0x0D, 0xFF, 0xD9}, 64, 0, {1, 0, 0, 0, 2}},
      {"nothing after the marker is read", {0xFF, 0xA3, 0x0C, 0xFF, 0xA3, 0x0D, 0x0D}, 64, 0, {1}},
      {"an empty block", {0xFF, 0xA3, 0xFF, 0xD9}, 64, 0, {}},
      {"FF 00 inside raw bits is an FF", {0xFF, 0xA3, 0x02, 0xFF, 0x00, 0x0C, 0xFF, 0xD9}, 64, 0, {255, 1}},
      {"the smallest 16-bit value", {0xFF, 0xA3, 0x05, 0x80, 0x00, 0xFF, 0xD9}, 64, 0, {-32768}},
      {"an exact fit", {0xFF, 0xA3, 0x0C, 0x11, 0xFF, 0xD9}, 3, 0, {1, 0, 0}},
      {"a value beyond 16 bits", {0xFF, 0xA3, 0x04, 0x80, 0x00, 0xFF, 0xD9}, 64, QV_STATUS_MG2_CODE_OVERFLOW, {}},
      {"a code without symbol", {0xFF, 0xA3, 0xFF, 0x00, 0xFF, 0xD9}, 64, QV_STATUS_MG2_CODE_OVERFLOW, {}},
      {"a run beyond the room", {0xFF, 0xA3, 0x01, 0xFF, 0xD9}, 99, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS, {}},
      {"no room for a value", {0xFF, 0xA3, 0x0C, 0x0C, 0xFF, 0xD9}, 1, QV_STATUS_MG2_BUFFER_MISMATCH_COPY_BOUNDS, {}},
      {"data that end before a marker", {0xFF, 0xA3, 0x0C, 0x0C}, 64, QV_STATUS_MG2_READ_FAILED, {}},
      {"a marker too short to tell", {0xFF, 0xA3, 0xFF}, 64, QV_STATUS_MG2_READ_FAILED, {}},
      {"no FF A3", {0xFF, 0xA4, 0x0C, 0xFF, 0xD9}, 64, QV_STATUS_MG2_BAD_MARKER, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The fill value and the preset count match no expected result, so values left unwritten or a
    // count never set would show.
    Values memory(c.capacity, 0x5A5A);
    uint32_t count = 99;
    std::vector<uint8_t> exact(c.data);
    EXPECT_EQ(c.status, MG2BlockDecoder::decodeWholeBlock(tree, exact.data(), uint32_t(exact.size()), memory.data(),
                                                          c.capacity, count));
    if (c.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(c.values, Values(memory.begin(), memory.begin() + count));
    }

    std::vector<uint8_t> file = {0x11, 0x22, 0x33};
    file.insert(file.end(), c.data.begin(), c.data.end());
    const auto stream = MG2Test::streamOf(file);
    Values streamed(c.capacity, 0x5A5A);
    count = 99;
    EXPECT_EQ(c.status, MG2BlockDecoder::decodeFromStream(tree, *stream, 3, streamed.data(), c.capacity, count));
    if (c.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(c.values, Values(streamed.begin(), streamed.begin() + count));
    }
  }

  Values room(8);
  uint32_t count = 0;
  const auto stream = MG2Test::streamOf(std::vector<uint8_t>{0xFF, 0xA3, 0x0C, 0xFF, 0xD9});
  // An offset with all bits set cannot be sought; offset 4 can be reached but leaves one byte, too
  // few for FF A3.
  EXPECT_EQ(QV_STATUS_MG2_SEEK_FAILED, MG2BlockDecoder::decodeFromStream(tree, *stream, ~0ull, room.data(), 8, count));
  EXPECT_EQ(QV_STATUS_MG2_READ_FAILED, MG2BlockDecoder::decodeFromStream(tree, *stream, 4, room.data(), 8, count))
      << "a single byte left";
}

// Random code blocks as the test writer codes them: the decode of the whole block gives the
// coefficients back, a decode resumed at any row gives the same rows, and the table-driven form
// matches the plain one also on damaged data.
TEST(MG2BlockDecoder, TableDrivenFormMatchesThePlainOneAndResumesExactly) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t width = 1 + random() % 40, height = 1 + random() % 12;
    std::vector<int32_t> coefficients(size_t(width) * height);
    const int spread = 1 << (random() % 17);
    for (int32_t &v : coefficients) v = random() % 3 == 0 ? int32_t(random() % (2 * spread + 1)) - spread : 0;
    const std::vector<MG2Test::MG2Symbol> symbols = MG2Test::codeBlockSymbols(coefficients);
    std::vector<uint64_t> frequencies;
    MG2Test::countSymbols(symbols, frequencies);
    // The code is built from this block's own frequencies, so each symbol written has a code. The
    // tree is then rebuilt from nothing but the counts and the symbol list.
    const MG2Test::MG2HuffmanCode code = MG2Test::buildHuffmanCode(frequencies);
    std::vector<uint8_t> data = {0xFF, 0xA3};
    const std::vector<uint8_t> bits = MG2Test::writeSymbols(symbols, code);
    data.insert(data.end(), bits.begin(), bits.end());
    data.insert(data.end(), {0xFF, 0xA3});
    const MG2HuffmanTree tree(code.counts, code.symbols.data());
    const MG2Rect cb{0, 0, width - 1, height - 1};
    const Outcome whole = decode(tree, data, cb, cb);
    ASSERT_EQ(QV_STATUS_SUCCESS, whole.status);
    ASSERT_EQ(coefficients, whole.values);

    // width - left is at least 1, so the remainder is defined and right stays within the block.
    const int32_t left = random() % width, right = left + random() % (width - left);
    const int32_t split = random() % height;
    const Outcome top = decode(tree, data, cb, {left, 0, right, split});
    const Outcome plainTop = decode(tree, data, cb, {left, 0, right, split}, nullptr, false);
    EXPECT_EQ(top.values, plainTop.values);
    if (top.unfinished && split + 1 < height) {
      const Outcome below = decode(tree, data, cb, {left, split + 1, right, height - 1}, &top.state);
      // The plain form resumes from a state that the table-driven form recorded, so both have to
      // agree on what a state means.
      const Outcome plainBelow = decode(tree, data, cb, {left, split + 1, right, height - 1}, &top.state, false);
      EXPECT_EQ(below.values, plainBelow.values);
      // below.values starts at row split + 1 and column left. With width 10, left 2, right 5 and
      // split 3, the sample at column 4, row 5 is coefficient 54 and value 1 * 4 + 2 = 6.
      for (int32_t y = split + 1; y < height; ++y)
        for (int32_t x = left; x <= right; ++x)
          ASSERT_EQ(coefficients[size_t(y) * width + x],
                    below.values[size_t(y - split - 1) * (right - left + 1) + x - left]);
    }

    std::vector<uint8_t> damaged = data;
    for (int hits = 1 + random() % 4; hits > 0; --hits) {
      // Damage starts after the first two bytes, so the decode gets past FF A3 and into the
      // symbols. FF is favoured because it turns what follows into a marker or a stuffed byte.
      const size_t at = 2 + random() % (damaged.size() - 2);
      damaged[at] = random() % 2 ? 0xFF : uint8_t(random());
    }
    // Keeps between 2 bytes and the whole length, so truncated data occur as well.
    damaged.resize(2 + random() % (damaged.size() - 1));
    const Outcome fast = decode(tree, damaged, cb, cb);
    const Outcome plain = decode(tree, damaged, cb, cb, nullptr, false);
    ASSERT_EQ(plain.status, fast.status);
    if (plain.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(plain.values, fast.values);
      EXPECT_EQ(plain.unfinished, fast.unfinished);
    }
  }
}

}  // namespace
