// The classical metadata reader when memory runs out: every allocation of a read (the record names,
// the value arrays and texts, the items and the database's room for them) fails in turn, by a cap on
// the bytes in use that rises from none to what the read needs. Each read then answers success or that
// memory ran out, never a malformed block.
#include "HeapCount.h"
// The counting allocator above comes first; the rest follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ClassicalBlockWriter.h"
#include "QVIMetadataClassicalReader.h"
#include "QVIMetadataDatabase.h"
#include "QVIOStreamUtils.h"

using namespace Quovane;
using metadatatest::ClassicalBlockWriter;

namespace {

// A block whose records need every kind of allocation the reader makes: a name longer than the first
// room for a text, a value array of several read pieces, and texts.
std::vector<uint8_t> block() {
  std::vector<uint8_t> values(100000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i);
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) texts.push_back("text " + std::string(size_t(i), 'x'));
  return ClassicalBlockWriter()
      .numeric("IMAGE::" + std::string(300, 'N'), ClassicalBlockWriter::UINT8, values, {uint32_t(values.size())})
      .texts("IMAGE::TEXTS", texts, {uint32_t(texts.size())})
      .numeric("IMAGE::WIDTH", ClassicalBlockWriter::UINT32, std::vector<uint32_t>{7}, {})
      .endRecord()
      .data();
}

QVStatusCode readUnder(const std::vector<uint8_t> &bytes, int64_t cap, uint32_t &items) {
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::newMemoryStream());
  EXPECT_TRUE(stream);
  EXPECT_EQ(stream->write(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  EXPECT_EQ(stream->seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
  QVIMetadataDatabase db;
  heapcount::limit = cap < 0 ? 0 : heapcount::live.load() + cap;
  const QVStatusCode status = QVIMetadataClassicalReader(db, *stream).read();
  heapcount::limit = 0;
  items = db.getItemCount();
  return status;
}

}  // namespace

TEST(ClassicalMetadataMemory, AReadThatRunsOutOfMemorySaysSo) {
#ifdef HEAPCOUNT_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime owns malloc, which the reader's texts and arrays come from";
#endif
  const std::vector<uint8_t> bytes = block();
  uint32_t items;
  ASSERT_EQ(readUnder(bytes, -1, items), QV_STATUS_SUCCESS);
  ASSERT_EQ(items, 3u);
  // The cap rises until the read goes through; every read below it says that memory ran out.
  int64_t cap = 0;
  QVStatusCode status;
  int failures = 0;
  while ((status = readUnder(bytes, cap, items)) != QV_STATUS_SUCCESS) {
    ASSERT_EQ(status, QV_STATUS_OUT_OF_MEMORY) << "cap " << cap;
    ++failures;
    cap += 64;
    ASSERT_LT(cap, 16 << 20) << "the read never went through";
  }
  EXPECT_EQ(items, 3u);
  EXPECT_GT(failures, 100);
}
