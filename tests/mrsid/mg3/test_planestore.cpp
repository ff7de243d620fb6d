// The plane store and its readers on whole files: the golden file decoded through the store, identical
// records for every layout, order, descriptor form, plane-value and buffer choice, the partial MSP table's
// forward reads, and corrupt or hostile planesets (under the sanitizers with a small allocation cap).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "AllocationCap.h"
#include "MG3GoldenFile.h"
#include "MG3ImageWriter.h"
#include "ScriptedStream.h"
#include "mg3/coding/SubblockDecode.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/decode/MG3FileSimplePlaneSource.h"
#include "mg3/planes/MG3FilePlaneReader.h"
#include "mg3/planes/MG3FilePlaneStore.h"
#include "mg3/planes/MG3FilePlaneStoreClient.h"
#include "mg3/planes/MG3PlaneReaderFactory.h"
#include "mg3/planes/MG3PlaneSource.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::ScriptedStream;

namespace {
// The number of no-throw array allocations still to succeed before one fails; negative: none fails.
int nothrowArraysBeforeFailure = -1;
}  // namespace

// The readers' buffers come from no-throw array allocations; this lets a test fail any one of them.
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  if (nothrowArraysBeforeFailure == 0) {
    nothrowArraysBeforeFailure = -1;
    return nullptr;
  }
  if (nothrowArraysBeforeFailure > 0) --nothrowArraysBeforeFailure;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

namespace {

class TestPlaneSource : public MG3PlaneSource {
 public:
  using MG3PlaneSource::MG3PlaneSource;
  MG3PlaneStoreClient *createPlaneStoreClient() override { return nullptr; }
};

struct Options {
  MG3MemoryModel model = MG3_MEMORY_MODEL_FULL;
  bool buffers = false;
  bool keepOpen = true;
};

// A file opened as the decoder opens it: container, image source, plane source, store (one scan through a
// reader of its own), and a client with a second reader.
struct Image {
  std::unique_ptr<ScriptedStream> stream;
  std::unique_ptr<MG3FileSimpleContainer> container;
  std::unique_ptr<MG3FileSimpleImageSource> source;
  std::unique_ptr<TestPlaneSource> planes;
  std::unique_ptr<MG3FilePlaneStore> store;
  std::unique_ptr<MG3FilePlaneStoreClient> client;
  ScriptedStream *clientStream = nullptr;
  int scanReads = 0;  // what the store's scan read of its stream
  QVStatusCode status = QV_STATUS_FAILURE;

  const MG3ImageInfo &info() const { return *planes->getImageInfo(); }
};

std::unique_ptr<Image> openImage(const Bytes &file, const Options &o = {}) {
  std::unique_ptr<Image> im(new Image);
  im->stream.reset(new ScriptedStream(file));
  im->container.reset(new MG3FileSimpleContainer(im->stream.get(), true));
  if ((im->status = im->container->open()) != 0) return im;
  im->source.reset(new MG3FileSimpleImageSource(im->container.get(), 0));
  if ((im->status = im->source->initialize()) != 0) return im;
  im->planes.reset(new TestPlaneSource(im->source.get()));
  if ((im->status = im->planes->initialize()) != 0) return im;
  const MG3ImageInfo &info = im->info();
  const MG3PlanesetPacket &packet = *im->planes->getPlanesetPacket();
  im->store.reset(new MG3FilePlaneStore(info, o.model));
  QVIOStreamInf *scanStream = im->stream->clone();
  std::unique_ptr<MG3FilePlaneReader> scanner(
      createPlaneReader(info, packet, scanStream, info.hasPlaneValues(), o.keepOpen, false));
  if (!scanner) {
    delete scanStream;
    im->status = QV_STATUS_MG3_UNSUPPORTED_PLANE_READER;
    return im;
  }
  im->status = im->store->initialize(*scanner);
  im->scanReads = static_cast<ScriptedStream *>(scanStream)->reads;
  if (im->status != 0) return im;
  im->clientStream = static_cast<ScriptedStream *>(im->stream->clone());
  im->client.reset(new MG3FilePlaneStoreClient(
      im->store.get(),
      createPlaneReader(info, packet, im->clientStream, info.hasPlaneValues(), o.keepOpen, o.buffers)));
  im->status = im->client->openStream();
  return im;
}

// What the records of one subblock hold, in a comparable form.
struct Snapshot {
  struct Plane {
    unsigned record;
    bool raw, hasValue;
    uint16_t value;
    Bytes data;
    bool operator==(const Plane &o) const {
      return record == o.record && raw == o.raw && hasValue == o.hasValue && value == o.value && data == o.data;
    }
  };
  std::vector<Plane> planes;
  bool operator==(const Snapshot &o) const { return planes == o.planes; }
};

void PrintTo(const Snapshot &s, std::ostream *os) {
  for (const Snapshot::Plane &p : s.planes) {
    *os << "\n  record " << p.record << (p.raw ? " raw" : " mq") << " value " << (p.hasValue ? int(p.value) : -1)
        << " bytes";
    for (uint8_t b : p.data) *os << ' ' << int(b);
  }
}

Snapshot snapshotOf(const MG3PlaneDesc *records, size_t count) {
  Snapshot s;
  for (unsigned i = 0; i < count; ++i)
    if (records[i].isPresent())
      s.planes.push_back({i, records[i].isRaw(), records[i].hasValue(), records[i].value,
                          Bytes(records[i].data, records[i].data + records[i].length)});
  return s;
}

// The records the writer stored for a subblock.
Snapshot writtenSnapshot(const mg3test::MG3ImageContent &content, uint8_t s, uint32_t k) {
  const mg3test::Geometry g = mg3test::Geometry::of(content.header);
  int w, h;
  g.sizeOf(s, k, w, h);
  Snapshot snap;
  for (uint16_t b = 0; b < content.header.bands; ++b) {
    const mg3test::StoredBand stored = mg3test::encodeBand(
        mg3test::subblockCoefficients(content, s, k, b), w, h, s, mg3test::codedWindow(content.header, s, k),
        content.choice ? content.choice(s, k, b) : mg3test::PlaneChoice{});
    for (unsigned p = 0; p < 32; ++p)
      if (stored[p].present)
        snap.planes.push_back({b * 32u + p, stored[p].raw, content.planeset.planeValues,
                               content.planeset.planeValues ? mg3test::planeValueOf(s, k, b, uint8_t(p)) : uint16_t(0),
                               stored[p].data});
  }
  return snap;
}

// Per subblock in subband order, the records the writer stored and the coefficients it coded.
struct Expected {
  std::vector<Snapshot> records;
  std::vector<std::vector<std::vector<int32_t>>> coefficients;
};

Expected expectedOf(const mg3test::MG3ImageContent &content) {
  Expected e;
  const mg3test::Geometry g = mg3test::Geometry::of(content.header);
  for (uint8_t s = 0; s < g.subbands.size(); ++s)
    for (uint32_t k = 0; k < g.subbands[s].across * g.subbands[s].down; ++k) {
      e.records.push_back(writtenSnapshot(content, s, k));
      e.coefficients.emplace_back();
      for (uint16_t b = 0; b < content.header.bands; ++b)
        e.coefficients.back().push_back(mg3test::expectedSubblock(content, s, k, b));
    }
  return e;
}

// Every subblock of the image in subband order, with its place among the expected ones.
struct SubblockAt {
  uint8_t subband;
  uint32_t subblock;
  size_t expected;
};

std::vector<SubblockAt> everySubblock(const MG3ImageInfo &info) {
  std::vector<SubblockAt> all;
  for (uint8_t s = 0; s < info.getSubbandCount(); ++s)
    for (uint32_t k = 0; k < uint32_t(info.entry(s).rows) * info.entry(s).columns; ++k)
      all.push_back({s, k, all.size()});
  return all;
}

// Reads and decodes the subblocks in the order given (every one, in subband order, by default); checks the
// records against the writer's and the coefficients against what the writer coded.
void checkEverySubblock(Image &im, const Expected &expected, const std::string &what,
                        std::vector<SubblockAt> order = {}) {
  const MG3ImageInfo &info = im.info();
  const uint16_t bands = info.getBands();
  std::unique_ptr<MG3PlaneDesc[]> records(new MG3PlaneDesc[bands * 32u]);
  SubblockDecode decoder;
  if (order.empty()) order = everySubblock(info);
  for (const SubblockAt &at : order) {
    const uint8_t s = at.subband;
    const uint32_t k = at.subblock;
    ASSERT_EQ(im.client->readSubblockPlanes(s, k, records.get()), QV_STATUS_SUCCESS) << what;
    ASSERT_EQ(snapshotOf(records.get(), bands * 32u), expected.records[at.expected])
        << what << " subband " << int(s) << " subblock " << k;
    SubblockDesc d;
    makeSubblockDesc(d, info, s, k);
    std::vector<std::vector<int32_t>> out(bands, std::vector<int32_t>(size_t(d.width) * d.height));
    std::vector<int32_t *> outputs;
    for (auto &o : out) outputs.push_back(o.data());
    decoder.setDesc(d);
    ASSERT_EQ(decoder.decode(records.get(), outputs.data(), d.width), QV_STATUS_SUCCESS);
    for (uint16_t b = 0; b < bands; ++b)
      ASSERT_EQ(out[b], expected.coefficients[at.expected][b]) << what << " " << int(s) << " " << k << " " << b;
  }
}

// A 37 x 29 RGB-like image, two levels, S 8: random coefficients, some subblocks and bands all zero, raw
// and MQ planes mixed, some runs truncated.
mg3test::MG3ImageContent sampleContent() {
  mg3test::MG3ImageContent content;
  content.header.width = 37;
  content.header.height = 29;
  content.header.levels = 2;
  content.header.bands = 3;
  content.header.colorSpace = 10;
  content.header.subblockSize = 8;
  content.coefficients = mg3test::zeroCoefficients(content.header);
  std::mt19937 rng(31);
  std::uniform_int_distribution<int32_t> value(-300, 300);
  const mg3test::Geometry g = mg3test::Geometry::of(content.header);
  for (size_t s = 0; s < content.coefficients.size(); ++s)
    for (size_t b = 0; b < content.coefficients[s].size(); ++b)
      for (size_t i = 0; i < content.coefficients[s][b].size(); ++i) {
        const uint32_t x = uint32_t(i % g.subbands[s].width), y = uint32_t(i / g.subbands[s].width);
        const bool quiet = (x / 8 + y / 8 + s + b) % 4 == 0;  // whole subblock bands stay 0
        content.coefficients[s][b][i] = quiet ? 0 : value(rng) >> (s % 3);
      }
  content.choice = [](uint8_t s, uint32_t k, uint16_t b) {
    mg3test::PlaneChoice c;
    c.rawPlanes = (s + k + b) % 3 == 0 ? 0xFFFFFFFF : (s + b) % 3 == 1 ? 0x00AA0000 : 0;
    c.lastPlane = (k + b) % 5 == 0 ? 29 : 31;
    return c;
  };
  return content;
}

mg3test::MG3ImageContent contentWith(mg3test::MG3ImageContent content, uint8_t order, uint8_t layout, uint8_t minor,
                                     bool values) {
  content.planeset.order = order;
  content.planeset.layout = layout;
  content.planeset.minor = minor;
  content.planeset.planeValues = values;
  content.planeset.blocks = 3;
  return content;
}

}  // namespace

// The file worked by hand decodes to its pixels 0 to 15 through the store and the subblock decoder.
TEST(MG3FilePlaneStore, DecodesTheGoldenFile) {
  std::unique_ptr<Image> im = openImage(mg3test::kGolden);
  ASSERT_EQ(im->status, QV_STATUS_SUCCESS);
  MG3PlaneDesc records[32];
  ASSERT_EQ(im->client->readSubblockPlanes(0, 0, records), QV_STATUS_SUCCESS);
  for (unsigned p = 0; p < 32; ++p) EXPECT_EQ(records[p].isPresent(), p >= 28) << p;
  EXPECT_EQ(Bytes(records[29].data, records[29].data + records[29].length), (Bytes{0x0a, 0xa0, 0xf0}));
  EXPECT_TRUE(records[31].isRaw());
  SubblockDesc d;
  makeSubblockDesc(d, im->info(), 0, 0);
  int32_t pixels[16];
  int32_t *outputs[] = {pixels};
  ASSERT_EQ(SubblockDecode(d).decode(records, outputs, 4), QV_STATUS_SUCCESS);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], i);
}

TEST(MG3FilePlaneStore, EveryLayoutOrderFormAndValueGivesTheSameRecords) {
  const mg3test::MG3ImageContent sample = sampleContent();
  const Expected plain = expectedOf(contentWith(sample, 5, 0, 0, false));
  const Expected valued = expectedOf(contentWith(sample, 5, 0, 0, true));
  int opened = 0;
  for (uint8_t layout : {0, 2, 3})
    for (uint8_t order : {1, 5})
      for (uint8_t minor : {0, 1})
        for (bool values : {false, true}) {
          const mg3test::MG3ImageContent content = contentWith(sample, order, layout, minor, values);
          const Bytes file = mg3test::writeMG3File(content);
          for (bool buffers : {false, true})
            for (MG3MemoryModel model : {MG3_MEMORY_MODEL_FULL, MG3_MEMORY_MODEL_PARTIAL}) {
              // The partial table serves data-first planesets only.
              if (model == MG3_MEMORY_MODEL_PARTIAL && layout != 2) continue;
              const std::string what = "layout " + std::to_string(layout) + " order " + std::to_string(order) +
                                       " minor " + std::to_string(minor) + (values ? " values" : "") +
                                       (buffers ? " buffers" : "") + (model == 3 ? " partial" : "");
              std::unique_ptr<Image> im = openImage(file, {model, buffers, true});
              ASSERT_EQ(im->status, QV_STATUS_SUCCESS) << what;
              checkEverySubblock(*im, values ? valued : plain, what);
              ++opened;
            }
        }
  EXPECT_EQ(opened, 64);
}

// Planes of several KiB pass through 4 KiB buffer slots.
TEST(MG3FilePlaneStore, ReadsPlanesLongerThanABufferSlot) {
  mg3test::MG3ImageContent content;
  content.header.width = content.header.height = content.header.subblockSize = 256;
  content.coefficients = mg3test::zeroCoefficients(content.header);
  std::mt19937 rng(8);
  for (int32_t &c : content.coefficients[0][0]) c = int32_t(rng() % 2);
  content.choice = [](uint8_t, uint32_t, uint16_t) { return mg3test::PlaneChoice{31, 0xFFFFFFFF}; };
  const Expected expected = expectedOf(content);
  for (uint8_t layout : {0, 2, 3}) {
    content.planeset.layout = layout;
    std::unique_ptr<Image> im = openImage(mg3test::writeMG3File(content), {MG3_MEMORY_MODEL_FULL, true, true});
    ASSERT_EQ(im->status, QV_STATUS_SUCCESS);
    MG3PlaneDesc records[32];
    ASSERT_EQ(im->client->readSubblockPlanes(0, 0, records), QV_STATUS_SUCCESS);
    EXPECT_GT(records[31].length, MG3StreamBuffer::kDefaultCapacity);
    checkEverySubblock(*im, expected, "layout " + std::to_string(layout));
  }
}

// A planeset several scan windows long, with runs of absent planes among raw planes of all lengths: the
// scan walks it in a few large reads of the stream, whichever layout, and every subblock reads back.
TEST(MG3FilePlaneStore, ScansAPlanesetLongerThanItsWindowInAFewReads) {
  mg3test::MG3ImageContent content;
  content.header.width = content.header.height = 512;
  content.header.levels = 1;
  content.header.subblockSize = 16;
  content.coefficients = mg3test::zeroCoefficients(content.header);
  std::mt19937 rng(12);
  for (auto &subband : content.coefficients)
    for (size_t i = 0; i < subband[0].size(); ++i)
      if ((i / 16 + i / (16 * 256)) % 7 != 0)
        subband[0][i] = int32_t(rng() % (2u << (i % 21))) - int32_t(1u << (i % 21));
  content.choice = [](uint8_t, uint32_t, uint16_t) { return mg3test::PlaneChoice{31, 0xFFFFFFFF}; };
  const Expected expected = expectedOf(content);
  for (uint8_t layout : {0, 2, 3}) {
    content.planeset.layout = layout;
    content.planeset.minor = layout == 3 ? 1 : 0;
    const Bytes file = mg3test::writeMG3File(content);
    ASSERT_GT(file.size(), 2 * MG3FilePlaneReader::kScanSlotCapacity);
    std::unique_ptr<Image> im = openImage(file);
    ASSERT_EQ(im->status, QV_STATUS_SUCCESS) << int(layout);
    EXPECT_LE(im->scanReads, int(file.size() / MG3FilePlaneReader::kScanSlotCapacity) + 3) << int(layout);
    checkEverySubblock(*im, expected, "layout " + std::to_string(layout));
  }
}

namespace {

// A 162 x 42 grey image, one level, S 4: subbands of 81 x 21, in rows of 21 subblocks (a group of 16 and
// one of 5 in the full MSP table), the last of them 1 wide, and 6 rows, the last 1 high, which the pipe
// order stores after all full rows. Random coefficients, and subblocks without stored planes: the first
// column of either group in every other row, and a scattering of others.
mg3test::MG3ImageContent wideRowsContent() {
  mg3test::MG3ImageContent content;
  content.header.width = 162;
  content.header.height = 42;
  content.header.levels = 1;
  content.header.subblockSize = 4;
  content.coefficients = mg3test::zeroCoefficients(content.header);
  std::mt19937 rng(77);
  std::uniform_int_distribution<int32_t> value(-900, 900);
  const mg3test::Geometry g = mg3test::Geometry::of(content.header);
  for (size_t s = 0; s < content.coefficients.size(); ++s)
    for (size_t i = 0; i < content.coefficients[s][0].size(); ++i) {
      const uint32_t column = uint32_t(i % g.subbands[s].width) / 4, row = uint32_t(i / g.subbands[s].width) / 4;
      const bool quiet = (column % 16 == 0 && (row + s) % 2 == 0) || (column * 7 + row * 3 + s) % 5 == 0;
      content.coefficients[s][0][i] = quiet ? 0 : value(rng) >> (i % 4);
    }
  content.choice = [](uint8_t s, uint32_t k, uint16_t) {
    mg3test::PlaneChoice c;
    c.rawPlanes = (s + k) % 3 == 0 ? 0xFFFFFFFF : 0;
    return c;
  };
  return content;
}

}  // namespace

// The full table keeps the first subblock of a group and finds the others by reading forward from it, or
// from the reader's last find: in whatever order the subblocks are read, each gets the planes the writer
// stored, and one without stored planes is answered without reading.
TEST(MG3FullMSPTable, FindsEverySubblockOfAGroupInAnyOrder) {
  const mg3test::MG3ImageContent wide = wideRowsContent();
  for (uint8_t layout : {0, 2, 3})
    for (uint8_t order : {1, 5})
      for (bool buffers : {false, true}) {
        const mg3test::MG3ImageContent content = contentWith(wide, order, layout, layout == 3 ? 1 : 0, order == 1);
        const Expected expected = expectedOf(content);
        std::unique_ptr<Image> im = openImage(mg3test::writeMG3File(content), {MG3_MEMORY_MODEL_FULL, buffers, true});
        const std::string what =
            "layout " + std::to_string(layout) + " order " + std::to_string(order) + (buffers ? " buffers" : "");
        ASSERT_EQ(im->status, QV_STATUS_SUCCESS) << what;
        ASSERT_EQ(im->info().entry(1).columns, 21u);
        ASSERT_EQ(im->info().entry(1).rows, 6u);
        const std::vector<SubblockAt> all = everySubblock(im->info());
        std::vector<SubblockAt> backwards(all.rbegin(), all.rend()), shuffled = all, windows;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(layout * 10 + order));
        // Rows 1 to 3, and the partial last row, columns 5 to 20 of each subband: windows across both groups
        // of a row.
        for (const SubblockAt &at : all) {
          const uint32_t row = at.subblock / 21, column = at.subblock % 21;
          if (((row >= 1 && row <= 3) || row == 5) && column >= 5) windows.push_back(at);
        }
        checkEverySubblock(*im, expected, what + " forwards", all);
        checkEverySubblock(*im, expected, what + " backwards", backwards);
        checkEverySubblock(*im, expected, what + " shuffled", shuffled);
        checkEverySubblock(*im, expected, what + " in windows", windows);
        MG3PlaneDesc records[32];
        unsigned quiet = 0;
        for (const SubblockAt &at : shuffled) {
          if (!expected.records[at.expected].planes.empty()) continue;
          const int reads = im->clientStream->reads;
          ASSERT_EQ(im->client->readSubblockPlanes(at.subband, at.subblock, records), QV_STATUS_SUCCESS);
          EXPECT_EQ(im->clientStream->reads, reads) << what << " " << int(at.subband) << " " << at.subblock;
          ++quiet;
        }
        EXPECT_GT(quiet, 40u) << what;
      }
}

namespace {

// A 64 x 16 image with S 4, stored data-first in pipe order: row 1 of its 16 x 4 grid of subblocks holds
// data in columns 3, 7 and 11 to 15, the other subblocks store no plane.
mg3test::MG3ImageContent rowOneContent() {
  mg3test::MG3ImageContent content;
  content.header.width = 64;
  content.header.height = 16;
  content.header.subblockSize = 4;
  content.coefficients = mg3test::zeroCoefficients(content.header);
  for (uint32_t x = 0; x < 64; ++x)
    for (uint32_t y = 4; y < 8; ++y)
      if (x / 4 == 3 || x / 4 == 7 || x / 4 >= 11) content.coefficients[0][0][y * 64 + x] = int32_t(1 + x + y);
  content.planeset.order = 1;
  content.planeset.layout = 2;
  return content;
}

}  // namespace

// The partial table keeps one entry per row and finds the others by reading forward from the reader's last
// find; a subblock whose presence bit is clear is answered without reading.
TEST(MG3PartialMSPTable, ReadsForwardAlongARow) {
  const mg3test::MG3ImageContent content = rowOneContent();
  const Bytes file = mg3test::writeMG3File(content);
  std::unique_ptr<Image> partial = openImage(file, {MG3_MEMORY_MODEL_PARTIAL, false, true});
  std::unique_ptr<Image> full = openImage(file, {MG3_MEMORY_MODEL_FULL, false, true});
  ASSERT_EQ(partial->status, QV_STATUS_SUCCESS);
  ASSERT_EQ(full->status, QV_STATUS_SUCCESS);

  MG3PlaneReader &reader = *createPlaneReader(partial->info(), *partial->planes->getPlanesetPacket(),
                                              partial->stream->clone(), false, true, false);
  std::unique_ptr<MG3PlaneReader> owned(&reader);
  ASSERT_EQ(reader.openStream(), QV_STATUS_SUCCESS);
  const MG3PlaneID any(0, 0, MG3PlaneID::kAnyBand, MG3PlaneID::kAnyPlane);
  for (uint32_t column = 0; column < 16; ++column) {
    MG3PlaneID wanted = any, id, fullId;
    wanted.subblock = 16 + column;
    bool found, fullFound;
    uint64_t first, second, fullFirst, fullSecond;
    const int readsBefore = partial->clientStream->reads;
    ASSERT_EQ(partial->store->findPlane(wanted, reader, found, id, first, second), QV_STATUS_SUCCESS);
    ASSERT_EQ(full->store->findPlane(wanted, reader, fullFound, fullId, fullFirst, fullSecond), QV_STATUS_SUCCESS);
    EXPECT_EQ(found, fullFound) << column;
    if (!found) {
      EXPECT_EQ(partial->clientStream->reads, readsBefore);
      continue;
    }
    EXPECT_EQ(id.getKey(), fullId.getKey());
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(fullFirst, fullSecond));
    // The first subblock of the row is the row's own entry; every later one moves the cache along.
    const MG3MSPCache &cache = reader.getMSPCache();
    if (column != 3) {
      EXPECT_TRUE(cache.valid);
      EXPECT_EQ(cache.subblock, wanted.subblock);
    }
  }
  checkEverySubblock(*partial, expectedOf(content), "partial");
}

namespace {

// A client that knows no index: its reads go to another client, or fail.
class ForwardingClient : public MG3PlaneStoreClient {
 public:
  explicit ForwardingClient(MG3PlaneStoreClient *inner) : MG3PlaneStoreClient(inner->getImageInfo()), inner_(inner) {}
  QVStatusCode readSubblockPlanes(uint8_t subband, uint32_t subblock, MG3PlaneDesc *records) override {
    return failing ? QV_STATUS_MG3_READ_FAILED : inner_->readSubblockPlanes(subband, subblock, records);
  }
  bool failing = false;

 private:
  MG3PlaneStoreClient *inner_;
};

}  // namespace

// Subblocks 19, 23 and 27 to 31 store planes: the file client answers from the MSP table of either model
// without reading, a client without index by reading the planes, and one whose reads fail answers that
// there may be planes.
TEST(MG3PlaneStoreClient, TellsWhichSubblocksHavePlanes) {
  const Bytes file = mg3test::writeMG3File(rowOneContent());
  const struct {
    uint8_t subband;
    uint32_t first, last;
    bool planes;
  } cases[] = {
      {0, 0, 15, false},  {0, 16, 18, false},  {0, 16, 19, true},    {0, 19, 19, true},  {0, 20, 22, false},
      {0, 32, 63, false}, {0, 30, 1000, true}, {0, 64, 1000, false}, {0, 19, 16, false}, {1, 0, 0, false},
  };
  for (MG3MemoryModel model : {MG3_MEMORY_MODEL_FULL, MG3_MEMORY_MODEL_PARTIAL}) {
    std::unique_ptr<Image> im = openImage(file, {model, false, true});
    ASSERT_EQ(im->status, QV_STATUS_SUCCESS);
    ForwardingClient unindexed(im->client.get());
    const int reads = im->clientStream->reads;
    for (const auto &c : cases) {
      EXPECT_EQ(im->client->hasPlanes(c.subband, c.first, c.last), c.planes)
          << c.first << ".." << c.last << " model " << model;
      EXPECT_EQ(im->clientStream->reads, reads) << "the index answers";
    }
    for (const auto &c : cases)
      EXPECT_EQ(unindexed.hasPlanes(c.subband, c.first, c.last), c.planes) << c.first << ".." << c.last;
    unindexed.failing = true;
    EXPECT_TRUE(unindexed.hasPlanes(0, 0, 15));
    EXPECT_FALSE(unindexed.hasPlanes(0, 19, 16));
    EXPECT_FALSE(im->client->isChanged());
  }
}

namespace {

// A 4 x 4 grey image at level 0 with S 4 (one subblock, 32 slots) and the given plane data.
Bytes tinyFile(const Bytes &planeData, uint8_t order = 5, uint8_t layout = 0, uint8_t minor = 0,
               mg3test::ImageHeader h = {}) {
  mg3test::FileBuilder file;
  file.packet(mg3test::headerPacket(0), mg3test::headerPayload(h));
  file.packet(mg3test::planesetPacket(0, minor), mg3test::planesetPayload(order, layout, planeData));
  return file.bytes();
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes u64(uint64_t v) {
  Bytes b;
  mg3test::ByteSink(b).u64(v);
  return b;
}

Bytes u32(uint32_t v) {
  Bytes b;
  mg3test::ByteSink(b).u32(v);
  return b;
}

}  // namespace

// Every fault ends the scan with a status of the MG3 range, in bounded time and memory.
TEST(MG3FilePlaneStore, RefusesCorruptPlanesets) {
  const Bytes skip31 = {0x1F}, skip32 = {0x20, 0x01}, skip33 = {0x21, 0x01};
  const Bytes plane = {0xC2, 0xAA, 0x55};  // present, raw, 2 bytes
  struct Case {
    const char *name;
    Bytes file;
    QVStatusCode status;
  } const cases[] = {
      {"one plane too few, then the end", tinyFile(cat({{0x1E}, plane})), QV_STATUS_MG3_INCONSISTENT_DATA},
      {"one plane too many", tinyFile(cat({{0x1E}, plane, {0x02}})), QV_STATUS_MG3_READ_FAILED},
      {"a skip past the end", tinyFile(skip33), QV_STATUS_MG3_READ_FAILED},
      {"a skip of 2^54 - 1 planes", tinyFile({0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 5, 0, 1),
       QV_STATUS_MG3_READ_FAILED},
      {"a descriptor that describes nothing", tinyFile(cat({{0x00}, skip32})), QV_STATUS_MG3_READ_FAILED},
      {"a long form of nine bytes", tinyFile({0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, 5, 0, 1),
       QV_STATUS_MG3_INVALID_STATE},
      {"a plane of 2^30 bytes in a small file", tinyFile(cat({skip31, {0xA0, 0x80, 0x80, 0x80 | 0x08}})),
       QV_STATUS_MG3_READ_FAILED},
      {"a long-form plane of 2^53 bytes", tinyFile({0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F}, 5, 0, 1),
       QV_STATUS_MG3_INCONSISTENT_DATA},
      {"data cut off by the end of the file", tinyFile(cat({skip31, {0xC8, 0x01, 0x02}})), QV_STATUS_MG3_READ_FAILED},
      {"no storage order for the code", tinyFile(skip32, 3), QV_STATUS_MG3_BAD_REQUEST},
      {"a table offset beyond the file", tinyFile(cat({u32(0x7FFFFFF0), skip32}), 5, 2), QV_STATUS_MG3_READ_FAILED},
      {"a table offset before the data", tinyFile(cat({u32(10 + 2), skip32}), 5, 2), QV_STATUS_MG3_READ_FAILED},
      {"a table offset of 2^64 - 1", tinyFile(cat({u64(~0ull), skip32}), 5, 2, 1), QV_STATUS_MG3_READ_FAILED},
      {"data running into the table", tinyFile(cat({u64(10 + 8 + 2), {0xAA, 0x55}, skip31, {0xC3}}), 5, 2, 1),
       QV_STATUS_MG3_READ_FAILED},
      {"2^64 - 1 raster blocks", tinyFile(cat({u64(~0ull), u64(18), skip32}), 5, 3, 1), QV_STATUS_MG3_READ_FAILED},
  };
  for (const Case &c : cases) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<Image> im = openImage(c.file);
    EXPECT_EQ(im->status, c.status) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
  }
  // A well-formed planeset of each kind opens.
  EXPECT_EQ(openImage(tinyFile(skip32))->status, QV_STATUS_SUCCESS);
  EXPECT_EQ(openImage(tinyFile(cat({u32(10 + 4 + 10), skip32}), 5, 2))->status, QV_STATUS_SUCCESS);
  EXPECT_EQ(openImage(tinyFile(cat({u64(0)}), 5, 3, 1))->status, QV_STATUS_SUCCESS);
  // No Planeset packet for the image.
  mg3test::FileBuilder headerOnly;
  headerOnly.packet(mg3test::headerPacket(0), mg3test::headerPayload({}));
  EXPECT_EQ(openImage(headerOnly.bytes())->status, QV_STATUS_MG3_INVALID_STATE);
  // Layouts without a reader, and memory models without a table.
  EXPECT_EQ(openImage(tinyFile(skip32, 5, 1))->status, QV_STATUS_MG3_UNSUPPORTED_PLANE_READER);
  EXPECT_EQ(openImage(tinyFile(skip32, 5, 4))->status, QV_STATUS_MG3_UNSUPPORTED_PLANE_READER);
  EXPECT_EQ(openImage(tinyFile(skip32), {MG3_MEMORY_MODEL_DEFAULT, false, true})->status,
            QV_STATUS_MG3_UNSUPPORTED_PLANE_READER);
}

// A planeset that its file does not hold whole is said to be cut where the scan met the file's end: what
// the bytes past it were to hold, from where and how many. One that is damaged inside the file is not,
// and neither is one that reads.
TEST(MG3FilePlaneStore, TellsWhereAPlanesetMeetsTheEndOfItsFile) {
  const Bytes skip31 = {0x1F}, skip32 = {0x20, 0x01};
  const Bytes plane = {0xC2, 0xAA, 0x55};  // present, raw, 2 bytes
  const struct {
    const char *name;
    Bytes planeData;
    uint8_t layout, minor;
    MG3Shortfall::Need need;
    uint64_t offset, length;  // the offset from the planes' start
  } cases[] = {
      {"a plane of 8 bytes cut after 1", cat({skip31, {0xC8, 0x01}}), 0, 0, MG3Shortfall::kPlane, 2, 8},
      {"the end where a descriptor is due", cat({{0x1E}, plane}), 0, 0, MG3Shortfall::kDescriptor, 4, 1},
      {"a descriptor of two bytes cut after one", cat({{0x1E}, plane, {0xA1}}), 0, 0, MG3Shortfall::kDescriptor, 4, 2},
      {"the table offset cut", {0x00, 0x00}, 2, 0, MG3Shortfall::kTableOffset, 0, 4},
      {"a table beyond the end", cat({u64(1000), skip32}), 2, 1, MG3Shortfall::kDescriptorTable, 990, 0},
      {"the count of raster blocks cut", {0x00, 0x00, 0x00}, 3, 1, MG3Shortfall::kBlockCount, 0, 8},
      {"a descriptor that describes nothing", cat({{0x00}, skip32}), 0, 0, MG3Shortfall::kNothing, 0, 0},
      {"data running into the table", cat({u64(10 + 8 + 2), {0xAA, 0x55}, skip31, {0xC3}}), 2, 1,
       MG3Shortfall::kNothing, 0, 0},
      {"a whole planeset", skip32, 0, 0, MG3Shortfall::kNothing, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = tinyFile(c.planeData, 5, c.layout, c.minor);
    const uint64_t start = file.size() - c.planeData.size();
    ScriptedStream stream(file);
    MG3FileSimpleContainer container(&stream, true);
    ASSERT_EQ(container.open(), QV_STATUS_SUCCESS);
    MG3FileSimpleImageSource source(&container, 0);
    ASSERT_EQ(source.initialize(), QV_STATUS_SUCCESS);
    MG3FileSimplePlaneSource planes(&source, MG3_MEMORY_MODEL_FULL);
    const QVStatusCode status = planes.initialize();
    const MG3Shortfall &said = planes.getShortfall();
    EXPECT_EQ(said.need, c.need);
    EXPECT_EQ(status == QV_STATUS_SUCCESS, c.planeData == skip32);
    if (c.need == MG3Shortfall::kNothing) continue;
    EXPECT_EQ(said.fileLength, file.size());
    EXPECT_EQ(said.offset, start + c.offset);
    EXPECT_EQ(said.length, c.length);
    EXPECT_GT(said.end() + (c.length == 0), file.size());
  }
}

// A plane stored with no bytes is present and empty, also in the first read of a reader, whose arena is
// still to be made: what a read answers must not hang on the reads before it, since the decoder reads
// subblocks in another order when it decodes strips ahead.
TEST(MG3FilePlaneStore, ReadsPlanesOfNoBytes) {
  const struct {
    const char *name;
    Bytes table, data;  // the descriptors, and the bytes of the stored planes (the last one's after it)
    unsigned present;   // the first stored plane; the ones after it to 31 are stored too
    uint32_t lastLength;
  } kinds[] = {
      {"an empty plane before two raw bytes", {0x1E, 0x80, 0xC2}, {0xAA, 0x55}, 30, 2},
      {"only an empty plane", {0x1F, 0x80}, {}, 31, 0},
  };
  for (const auto &k : kinds) {
    const Bytes interleaved = cat({k.table, k.data});
    const Bytes dataFirst = cat({u64(10 + 8 + k.data.size()), k.data, k.table});
    const struct {
      uint8_t layout;
      Bytes planeData;
    } layouts[] = {{0, interleaved}, {2, dataFirst}, {3, cat({u64(1), dataFirst})}};
    for (const auto &l : layouts) {
      SCOPED_TRACE(::testing::Message() << k.name << ", layout " << int(l.layout));
      std::unique_ptr<Image> im = openImage(tinyFile(l.planeData, 5, l.layout, 1));
      ASSERT_EQ(im->status, QV_STATUS_SUCCESS);
      MG3PlaneDesc records[32];
      for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(im->client->readSubblockPlanes(0, 0, records), QV_STATUS_SUCCESS) << "read " << read;
        for (unsigned p = 0; p < 32; ++p) EXPECT_EQ(records[p].isPresent(), p >= k.present) << p;
        EXPECT_EQ(records[k.present].length, 0u);
        EXPECT_EQ(records[31].length, k.lastLength);
      }
    }
  }
}

// A tiny file may claim an image of 2^30 subblocks with one stored plane: the scan steps over the skip
// arithmetically, and neither table grows with the claimed size.
TEST(MG3FilePlaneStore, KeepsAHugeSparseImageInBoundedMemory) {
  mg3test::ImageHeader h;
  h.width = h.height = 1u << 20;
  h.subblockSize = 32;
  const uint64_t slots = (1ull << 30) * 32;
  const Bytes planeData = cat({mg3test::packedInteger(false, false, slots - 1, true), {0xC1, 0x80}});
  for (uint8_t layout : {0, 2})
    for (MG3MemoryModel model : {MG3_MEMORY_MODEL_FULL, MG3_MEMORY_MODEL_PARTIAL}) {
      const Bytes data = layout == 0 ? planeData : cat({u64(10 + 8 + 1), {0x80}, planeData});
      std::unique_ptr<Image> im = openImage(tinyFile(data, 1, layout, 1, h), {model, false, true});
      ASSERT_EQ(im->status, QV_STATUS_SUCCESS) << int(layout) << " " << model;
      MG3PlaneDesc records[32];
      const uint32_t last = (1u << 30) - 1;
      ASSERT_EQ(im->client->readSubblockPlanes(0, last, records), QV_STATUS_SUCCESS);
      EXPECT_TRUE(records[31].isPresent());
      EXPECT_EQ(records[31].length, 1u);
      ASSERT_EQ(im->client->readSubblockPlanes(0, 12345, records), QV_STATUS_SUCCESS);
      EXPECT_FALSE(records[31].isPresent());
    }
}

// A file that shrinks after the scan gives a read failure and empty records.
TEST(MG3FilePlaneStore, ReportsAShortReadOfPlaneData) {
  const mg3test::MG3ImageContent content = sampleContent();
  for (uint8_t layout : {0, 2}) {
    std::unique_ptr<Image> im = openImage(mg3test::writeMG3File(contentWith(content, 5, layout, 0, false)));
    ASSERT_EQ(im->status, QV_STATUS_SUCCESS);
    im->clientStream->failReads.push_back({0, 1ll << 40});
    std::unique_ptr<MG3PlaneDesc[]> records(new MG3PlaneDesc[3 * 32]);
    bool failed = false;
    for (uint32_t k = 0; k < 20 && !failed; ++k) {
      const QVStatusCode status = im->client->readSubblockPlanes(8, k, records.get());
      failed = status != QV_STATUS_SUCCESS;
      if (failed) {
        EXPECT_EQ(status, QV_STATUS_MG3_READ_FAILED);
      }
      for (unsigned i = 0; i < 96; ++i) EXPECT_FALSE(records[i].isPresent());
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(im->client->readSubblockPlanes(9, 0, records.get()), QV_STATUS_MG3_BAD_REQUEST);
    EXPECT_EQ(im->client->readSubblockPlanes(0, 1000, records.get()), QV_STATUS_MG3_BAD_REQUEST);
  }
}

// Only 32 planes per band fit the subblock decoder's records.
TEST(MG3FilePlaneStore, RefusesOtherPlaneCounts) {
  std::unique_ptr<Image> golden = openImage(mg3test::kGolden);
  ASSERT_EQ(golden->status, QV_STATUS_SUCCESS);
  const MG3ImageInfo sixteen(0, 4, 4, 0, 1, 16, 4, 5, 0, 255, 1, 0, 1, 0, 1, 0);
  MG3FilePlaneStore store(sixteen, MG3_MEMORY_MODEL_FULL);
  std::unique_ptr<MG3FilePlaneReader> reader(
      createPlaneReader(sixteen, *golden->planes->getPlanesetPacket(), golden->stream->clone(), false, true, false));
  EXPECT_EQ(store.initialize(*reader), QV_STATUS_MG3_UNSUPPORTED_FORMAT);
}

// The scan opens the reader's stream and, unless it stays open between uses, closes it again.
TEST(MG3FilePlaneStore, OpensAndClosesTheStreamAroundTheScan) {
  for (bool keepOpen : {false, true}) {
    std::unique_ptr<Image> im = openImage(mg3test::kGolden, {MG3_MEMORY_MODEL_FULL, false, keepOpen});
    ASSERT_EQ(im->status, QV_STATUS_SUCCESS);
    EXPECT_EQ(im->clientStream->opens, 1);
    ASSERT_EQ(im->client->closeStream(), QV_STATUS_SUCCESS);
    EXPECT_EQ(im->clientStream->isOpen(), keepOpen);
    ASSERT_EQ(im->client->openStream(), QV_STATUS_SUCCESS);
    MG3PlaneDesc records[32];
    EXPECT_EQ(im->client->readSubblockPlanes(0, 0, records), QV_STATUS_SUCCESS);
    EXPECT_TRUE(records[31].isPresent());
  }
}

// A reader that cannot get one of its buffers is not made, and the caller still owns the stream: it must
// not have been deleted on the way out (a double free under the sanitizers).
TEST(MG3FilePlaneReader, LeavesTheStreamToTheCallerWhenABufferFails) {
  for (uint8_t layout : {0, 2, 3})
    for (bool buffers : {false, true}) {
      std::unique_ptr<Image> im = openImage(mg3test::writeMG3File(contentWith(sampleContent(), 5, layout, 0, false)));
      ASSERT_EQ(im->status, QV_STATUS_SUCCESS) << int(layout);
      bool made = false;
      for (int failing = 0; !made; ++failing) {
        QVIOStreamInf *stream = im->stream->clone();
        nothrowArraysBeforeFailure = failing;
        std::unique_ptr<MG3FilePlaneReader> reader(
            createPlaneReader(im->info(), *im->planes->getPlanesetPacket(), stream, false, true, buffers));
        made = nothrowArraysBeforeFailure != -1;
        nothrowArraysBeforeFailure = -1;
        EXPECT_EQ(reader != nullptr, made) << "layout " << int(layout) << " failing " << failing;
        if (!reader) delete stream;
      }
    }
}
