// The batch form of the MQ decoder: entries of single decisions and runs in one context decide exactly
// as single decisions do, on coded segments with long MPS stretches and on arbitrary bytes, and leave
// the decoder where single decisions leave it; malformed entry lists decode nothing; a cleared segment
// is read no further.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MQTestEncoder.h"
#include "mg3/coding/QVMQBatchDecoder.h"

using namespace Quovane;

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<uint16_t>;

// Runs of 0 to 300 decisions in context 0 (mostly the MPS, so its state climbs to a small Qe), each
// followed by one decision in context 5 or 9; as entries, and as the contexts of single decisions.
void makeEntries(std::mt19937 &rng, Entries &entries, std::vector<unsigned> &contexts) {
  std::uniform_int_distribution<unsigned> runLength(0, 300);
  for (int k = 0; k < 40; ++k) {
    const unsigned n = runLength(rng);
    entries.insert(entries.end(), {QVMQBatchDecoder::kRun, uint16_t(n), 0});
    contexts.insert(contexts.end(), n, 0);
    const uint16_t other = k % 2 ? 5 : 9;
    entries.push_back(other);
    contexts.push_back(other);
  }
}

Bytes codedSegment(std::mt19937 &rng, const std::vector<unsigned> &contexts) {
  std::bernoulli_distribution rareOne(0.004), even(0.5);
  MQTestEncoder enc;
  for (unsigned cx : contexts) enc.encode(cx, cx == 0 ? rareOne(rng) : even(rng));
  return enc.finish();
}

Bytes arbitraryBytes(std::mt19937 &rng) {
  std::uniform_int_distribution<int> byte(0, 255), ff(0, 3);
  Bytes out(400);
  for (uint8_t &b : out) b = ff(rng) == 0 ? 0xFF : uint8_t(byte(rng));
  return out;
}

}  // namespace

TEST(MQBatch, DecidesAsSingleDecisionsDo) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 20; ++trial) {
    Entries entries;
    std::vector<unsigned> contexts;
    makeEntries(rng, entries, contexts);
    const Bytes segment = trial % 2 ? arbitraryBytes(rng) : codedSegment(rng, contexts);
    QVMQDecoder single, batched;
    single.start(segment.data(), segment.size());
    batched.start(segment.data(), segment.size());
    std::vector<uint8_t> want;
    for (unsigned cx : contexts) want.push_back(uint8_t(single.decode(cx)));
    QVMQBatchDecoder batch;
    ASSERT_EQ(batch.decode(batched, entries.data(), entries.size()), QV_STATUS_SUCCESS);
    ASSERT_EQ(batch.decisionCount(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(batch.decisions(), batch.decisions() + want.size()), want) << "trial " << trial;
    for (unsigned cx = 0; cx < QVMQDecoder::kContextCount; ++cx)
      EXPECT_EQ(batched.contexts()[cx], single.contexts()[cx]);
    const QVMQRegisters &a = batched.registers(), &b = single.registers();
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.ct, b.ct);
    EXPECT_EQ(a.cur, b.cur);
    batch.release();
    EXPECT_EQ(batch.decisionCount(), 0u);
  }
}

TEST(MQBatch, MalformedEntriesDecodeNothing) {
  const Bytes segment = {0x12, 0x34, 0xFF, 0x7F, 0x56};
  const Entries malformed[] = {
      {3, 19},
      {QVMQBatchDecoder::kRun, 4},
      {2, QVMQBatchDecoder::kRun, 4, 19},
  };
  for (const Entries &entries : malformed) {
    QVMQDecoder decoder, untouched;
    decoder.start(segment.data(), segment.size());
    untouched.start(segment.data(), segment.size());
    QVMQBatchDecoder batch;
    EXPECT_EQ(batch.decode(decoder, entries.data(), entries.size()), QV_STATUS_MG3_BAD_REQUEST);
    EXPECT_EQ(batch.decisionCount(), 0u);
    EXPECT_EQ(decoder.registers().c, untouched.registers().c);
    EXPECT_EQ(decoder.contexts()[2], untouched.contexts()[2]);
  }
  // A forgotten segment reads on as past its end, without touching its bytes again.
  QVMQDecoder cleared;
  cleared.start(segment.data(), segment.size());
  cleared.clearSegment();
  EXPECT_EQ(cleared.registers().cur, nullptr);
  EXPECT_EQ(cleared.registers().end, nullptr);
  for (int i = 0; i < 64; ++i) cleared.decode(18);
  EXPECT_EQ(cleared.registers().cur, nullptr);
}
