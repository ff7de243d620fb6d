// What opening a MrSID file costs when its bytes outrun its structure: files padded with zeros (sparse,
// so a gigabyte takes no disk), holding a packet of a gigabyte of them or a run of them between packets,
// open or are refused within a bound of memory counted by the heap accounting, and read as the same file
// without the zeros. Files of
// many small packets, and a file cut short after its headers, open as they always did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <optional>
#include <utility>

#include "HeapCount.h"
#include "MG2Bytes.h"
#include "MG2TestWriter.h"
#include "MG3TestWriter.h"
#include "MrSIDImageStageManager.h"
#include "QVUtilException.h"
#include "ReaderFixtures.h"
#include "mg3/container/MG3ContainerMetadata.h"
#include "mg3/container/MG3FileSimpleContainer.h"

using namespace readertest;

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;
constexpr int64_t kGiB = int64_t(1) << 30;
constexpr int64_t kGB = 1000 * 1000 * 1000;
// What opening and reading one of these small images may take, and where allocations begin to fail, so
// that an open that grows with the file's size fails at once instead of taking the machine's memory.
constexpr int64_t kOpenBound = 2 * kMiB;
constexpr int64_t kLimit = 64 * kMiB;
// What opening and reading one of them may read of the file: its stored bytes and the pieces that
// find where its zeros end.
constexpr int64_t kReadBound = 4 * kMiB;

// A file of `size` bytes holding `bytes` at each offset and zeros elsewhere; the zeros are a hole.
struct Piece {
  int64_t offset;
  Bytes bytes;
};
std::string writeSparse(const TempFolder &folder, const std::string &name, const std::vector<Piece> &pieces,
                        int64_t size) {
  const std::string path = folder.file(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ftruncate(fd, off_t(size)) == 0;
  for (const Piece &piece : pieces)
    written = written &&
              pwrite(fd, piece.bytes.data(), piece.bytes.size(), off_t(piece.offset)) == ssize_t(piece.bytes.size());
  if (fd >= 0) close(fd);
  EXPECT_TRUE(written) << path;
  return path;
}

struct Opening {
  QVStatusCode status = QV_STATUS_FAILURE;
  int64_t peak = 0;
  int64_t read = 0;              // bytes the process read from files meanwhile
  std::optional<Decoded> whole;  // full size, when asked for and opened
};

// The bytes this process has read through the system so far, as the kernel counts them.
int64_t bytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string field;
  int64_t value = -1;
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return -1;
}

// Whether the file system keeps the file's zeros as holes: the blocks it stores hold fewer bytes than
// the file.
bool storedSparse(const std::string &path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && int64_t(status.st_blocks) * 512 < int64_t(status.st_size) / 2;
}

// Opens the file as the adapter does (and decodes it at full size when asked), counting the peak of the
// heap above what was in use before and the bytes read.
Opening openCounted(const std::string &path, bool decode) {
  Opening out;
  const int64_t readBefore = bytesReadByProcess();
  const int64_t start = heapcount::startPeak();
  heapcount::limit = start + kLimit;
  {
    OpenedReader opened(path);
    out.status = opened.status;
    if (decode && opened.status == QV_STATUS_SUCCESS) out.whole = decodeLevel(*opened.reader, 0);
  }
  heapcount::limit = 0;
  out.peak = heapcount::peakSince(start);
  out.read = bytesReadByProcess() - readBefore;
  return out;
}

Bytes mg3Image() {
  mg3test::LosslessImage image = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
  return mg3test::writeLosslessFile(image);
}

Bytes mg2WithoutMetadata() {
  MG2Test::MG2SourceImage image;
  image.width = 40;
  image.height = 30;
  const std::vector<int32_t> plane = sidsamples::pattern(40, 30, 0, 255);
  image.planes.emplace_back(plane.begin(), plane.end());
  MG2Test::MG2EncodeOptions options;
  options.levels = 2;
  return MG2Test::writeMG2Image(image, options);
}

// The MG2 file with its last subband table claiming `blocks` blocks: a table that the zeros after it fill.
Bytes withLastTableClaiming(Bytes mg2, uint32_t blocks) {
  const auto u32At = [&](size_t at) {
    return uint32_t(mg2[at]) << 24 | mg2[at + 1] << 16 | mg2[at + 2] << 8 | mg2[at + 3];
  };
  const uint32_t levels = u32At(11);
  const size_t count = u32At(23 + 4 * 3 * levels) + 4;
  for (int i = 0; i < 4; ++i) mg2[count + i] = uint8_t(blocks >> (24 - 8 * i));
  return mg2;
}

// A grey MG2 file of two levels and no metadata block claiming width x height, with a table for each
// subband: one block over the subband, the last subband's in `columns` blocks side by side, followed in
// its table by the `extra` entries (a band-block offset and a rectangle each). The last table's block
// count counts them, or, with fitTo, every entry up to the end of a file of that size: then the zeros
// after the entries written read as entries too.
Bytes mg2Tables(uint32_t width, uint32_t height, uint32_t columns, const std::vector<std::array<uint32_t, 5>> &extra,
                int64_t fitTo = 0) {
  const auto low = [](uint32_t n) { return (n + 1) / 2; };
  const auto high = [](uint32_t n) { return n / 2; };
  const uint32_t w1 = low(width), h1 = low(height);
  const std::pair<uint32_t, uint32_t> sizes[] = {{low(w1), low(h1)},         {high(w1), low(h1)}, {low(w1), high(h1)},
                                                 {high(w1), high(h1)},       {high(width), h1},   {w1, high(height)},
                                                 {high(width), high(height)}};
  MG2Test::Bytes file;
  file.u8({'m', 's', 'i', 'd', 1, 0, 1}).u32({1, 2, width, height});
  const size_t offsets = file.size();
  file.u32({0, 0, 0, 0, 0, 0, 0}).u8({0xFF, 0xD3});
  for (size_t s = 0; s < 7; ++s) {
    file.setUint32(offsets + 4 * s, uint32_t(file.size()));
    const auto [w, h] = sizes[s];
    const uint32_t blocks = s == 6 ? columns : 1;
    const size_t count = file.size() + 4;
    file.u8({0xFF, 0xAC, 0, 0}).u32({blocks + uint32_t(s == 6 ? extra.size() : 0)});
    for (uint32_t i = 0; i < blocks; ++i) file.u32({0, w * i / blocks, 0, w * (i + 1) / blocks - 1, h - 1});
    if (s != 6) continue;
    for (const auto &entry : extra) file.u32({entry[0], entry[1], entry[2], entry[3], entry[4]});
    if (fitTo != 0) file.setUint32(count, uint32_t((fitTo - 2 - int64_t(count) - 4) / 20));
  }
  file.u8({0xFF, 0xD9});
  return file.data;
}

// The packets of an MG3 file, without its file header.
Bytes packetsOf(const Bytes &file) { return Bytes(file.begin() + 8, file.end()); }

Bytes concat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(PaddedFiles, OpenWithinABoundOfMemoryAndReadAsWithoutThePadding) {
  const Bytes mg3 = mg3Image();
  const Bytes mg2 = sidsamples::writeMG2Sample({64, 48, 3, 2, 0});
  const Bytes mg2Bare = mg2WithoutMetadata();
  const Bytes magic = mg3test::fileHeader();
  // A packet of type 0 whose payload, a gigabyte of zeros, comes before the image's packets: one seek.
  const Bytes longPacket = mg3test::packetHeader(mg3test::PacketHeader{}, uint64_t(kGiB));
  const Bytes inContainer = concat(magic, mg3test::packetHeader(mg3test::mg2ImagePacket(0), mg3test::kLengthToEnd));
  // Zero bytes after the Header packet that the rest of the packets follow: zero triples, each an empty
  // packet, written or a hole.
  const std::vector<Bytes> packets = mg3test::splitPackets(packetsOf(mg3));
  const Bytes head = concat(magic, packets[0]);
  Bytes rest;
  for (size_t i = 1; i < packets.size(); ++i) rest = concat(rest, packets[i]);
  const int64_t headSize = int64_t(head.size()), restSize = int64_t(rest.size());
  const int64_t mebibyteOfTriples = 3 * (kMiB / 3), gigabyteOfTriples = 3 * (kGiB / 3);
  const struct {
    const char *name;
    std::vector<Piece> pieces;
    int64_t size;
    QVStatusCode status;
    // The same file without its padding, to read against; none when only the open is bounded.
    const Bytes *unpadded;
  } cases[] = {
      // No packet, so no image 0.
      {"bare MG3 magic and a gigabyte of zeros", {{0, magic}}, 8 + kGiB, QV_STATUS_OUT_OF_RANGE, nullptr},
      {"MG3 image and three zero bytes", {{0, mg3}}, int64_t(mg3.size()) + 3, QV_STATUS_SUCCESS, &mg3},
      {"MG3 image padded to 16 MiB", {{0, mg3}}, 16 * kMiB, QV_STATUS_SUCCESS, &mg3},
      {"MG3 image padded to 256 MiB", {{0, mg3}}, 256 * kMiB, QV_STATUS_SUCCESS, &mg3},
      {"MG3 image padded to a gigabyte", {{0, mg3}}, kGiB, QV_STATUS_SUCCESS, &mg3},
      {"MG3 image padded to 20 GB", {{0, mg3}}, 20 * kGB, QV_STATUS_SUCCESS, &mg3},
      {"MG3 image with a mebibyte of zero triples written after its Header",
       {{0, head}, {headSize, Bytes(size_t(mebibyteOfTriples), 0)}, {headSize + mebibyteOfTriples, rest}},
       headSize + mebibyteOfTriples + restSize,
       QV_STATUS_SUCCESS,
       &mg3},
      {"MG3 image with a gigabyte of zero triples after its Header",
       {{0, head}, {headSize + gigabyteOfTriples, rest}},
       headSize + gigabyteOfTriples + restSize,
       QV_STATUS_SUCCESS,
       &mg3},
      {"MG3 image behind a packet of a gigabyte of zeros",
       {{0, concat(magic, longPacket)}, {8 + int64_t(longPacket.size()) + kGiB, packetsOf(mg3)}},
       8 + int64_t(longPacket.size()) + kGiB + int64_t(mg3.size()) - 8,
       QV_STATUS_SUCCESS,
       &mg3},
      {"bare MG2 magic and a gigabyte of zeros",
       {{0, {'m', 's', 'i', 'd', 1, 1, 0}}},
       kGiB,
       QV_STATUS_MG2_READ_FAILED,
       nullptr},
      {"MG2 image, metadata block last, padded to a gigabyte", {{0, mg2}}, kGiB, QV_STATUS_SUCCESS, &mg2},
      // Its last code block runs to the end of the file; its read takes what its symbols need.
      {"MG2 image without metadata padded to a gigabyte", {{0, mg2Bare}}, kGiB, QV_STATUS_SUCCESS, &mg2Bare},
      {"MG2 image without metadata padded past 4 GiB", {{0, mg2Bare}}, 5 * kGiB, QV_STATUS_SUCCESS, &mg2Bare},
      {"MG2 image whose last table claims forty million blocks over the zeros",
       {{0, withLastTableClaiming(mg2Bare, 40000000)}},
       kGiB,
       QV_STATUS_MG2_READ_FAILED,
       nullptr},
      {"MG2 image packet to the end of an MG3 file padded to a gigabyte",
       {{0, concat(inContainer, mg2)}},
       kGiB,
       QV_STATUS_SUCCESS,
       &mg2},
  };
  TempFolder folder;
  for (const auto &c : cases) {
    const std::string path = writeSparse(folder, "padded.sid", c.pieces, c.size);
    const Opening padded = openCounted(path, c.unpadded != nullptr);
    EXPECT_EQ(padded.status, c.status) << c.name;
    EXPECT_LT(padded.peak, kOpenBound) << c.name;
    // Zeros the file system does not store are passed over, not read: a scan that reads them costs the
    // padding's size in reads.
    if (storedSparse(path)) {
      EXPECT_LT(padded.read, kReadBound) << c.name;
    }
    if (c.unpadded == nullptr) continue;
    const Opening plain = openCounted(writeFile(folder, "plain.sid", *c.unpadded), true);
    ASSERT_TRUE(padded.whole && plain.whole) << c.name;
    EXPECT_EQ(padded.whole->status, QV_STATUS_SUCCESS) << c.name;
    EXPECT_TRUE(*padded.whole == *plain.whole) << c.name;
  }
}

// Packets that carry nothing a read needs, repeated through 4 MiB after the Header packet, alike or with
// identifiers that count up from one packet to the next (the 4-byte fields at the offsets given): the
// file opens within the bound and reads as (or is refused as) the same file with the first of them.
TEST(PaddedFiles, RunsOfPacketsThatHoldNothingOpenAsOneOfThem) {
  const std::vector<Bytes> packets = mg3test::splitPackets(packetsOf(mg3Image()));
  const auto withAfterHeader = [&](Bytes spelling, size_t count, const std::vector<size_t> &counting) {
    Bytes file = concat(mg3test::fileHeader(), packets[0]);
    for (size_t i = 0; i < count; ++i) {
      file.insert(file.end(), spelling.begin(), spelling.end());
      for (const size_t at : counting)
        for (size_t k = at + 4; k-- > at;)
          if (++spelling[k] != 0) break;
    }
    for (size_t i = 1; i < packets.size(); ++i) file = concat(std::move(file), packets[i]);
    return file;
  };
  const struct {
    const char *name;
    Bytes spelling;
    std::vector<size_t> counting = {};
  } cases[] = {
      {"zero triples", {0, 0, 0}},
      {"empty Index packets", {3, 0, 0}},
      {"empty Contents packets", {6, 0, 0}},
      {"packets of a type without a class", {9, 0, 0}},
      {"empty Metadata packets", {2, 0, 0}},
      {"type 0 with an eight-byte length", {0, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"one byte of a type without a class", {9, 0, 1, 0x41}},
      {"empty Header packets", {1, 0, 0}},
      {"empty Planeset packets", {4, 0, 0}},
      {"empty MG2Image packets", {7, 0, 0}},
      // C counts up from 1, images the file has no other packet of; A from 4, kinds no read asks for.
      {"empty Metadata packets of images counting up", {2, 0x44, 1, 0, 0, 0, 1, 0}, {3}},
      {"Metadata packets of a byte of images counting up", {2, 0x44, 1, 0, 0, 0, 1, 1, 0x41}, {3}},
      {"Metadata packets of a byte, kinds and images counting up", {2, 0xC4, 0, 0, 0, 4, 0, 0, 0, 1, 1, 0x41}, {2, 6}},
      {"Metadata packets of a byte of image 0, ids counting up", {2, 0x70, 1, 0, 0, 0, 1, 1, 0x41}, {3}},
      {"Metadata packets of a byte of image 0, versions counting up", {0x42, 0x40, 5, 0, 1, 1, 0x41}, {1}},
      {"empty Header packets of images counting up", {1, 4, 0, 0, 0, 1, 0}, {2}},
      {"Header packets of a byte of images counting up", {1, 4, 0, 0, 0, 1, 1, 0x41}, {2}},
      {"empty Header packets of image 0, A counting up", {1, 0xC0, 0, 0, 0, 1, 0}, {2}},
      {"empty Planeset packets of images counting up", {4, 4, 0, 0, 0, 1, 0}, {2}},
      {"Planeset packets of a byte of images counting up", {4, 4, 0, 0, 0, 1, 1, 0x41}, {2}},
      {"empty Planeset packets of image 0, A counting up", {4, 0xC0, 0, 0, 0, 1, 0}, {2}},
      {"empty MG2Image packets of images counting up", {7, 4, 0, 0, 0, 1, 0}, {2}},
      {"MG2Image packets of a byte of images counting up", {7, 4, 0, 0, 0, 1, 1, 0x41}, {2}},
      {"MG2Image packets that their images' query does not find", {7, 0xC4, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {2, 6}},
      {"empty Metadata of images counting up and empty Index in turn", {2, 0x44, 1, 0, 0, 0, 1, 0, 3, 0, 0}, {3}},
      {"empty Planesets of images counting up and empty Metadata in turn", {4, 4, 0, 0, 0, 1, 0, 2, 0, 0}, {2}},
  };
  TempFolder folder;
  for (const auto &c : cases) {
    const Opening one = openCounted(writeFile(folder, "one.sid", withAfterHeader(c.spelling, 1, c.counting)), true);
    const Opening many = openCounted(
        writeFile(folder, "many.sid", withAfterHeader(c.spelling, size_t(4 * kMiB) / c.spelling.size(), c.counting)),
        true);
    EXPECT_EQ(many.status, one.status) << c.name;
    EXPECT_LT(many.peak, kOpenBound) << c.name;
    EXPECT_EQ(many.whole.has_value(), one.whole.has_value()) << c.name;
    if (many.whole && one.whole) {
      EXPECT_TRUE(*many.whole == *one.whole) << c.name;
    }
  }
}

// A subband table's entries are checked as they are read, so that what opening an MG2 file costs
// follows the entries that can be, at any claimed size: a table refused at its first impossible entry
// costs the entries before it, and valid tables open whatever follows them.
TEST(PaddedFiles, MG2TablesCostTheEntriesThatCanBe) {
  // Band-block offset, left, top, right, bottom; no block's corner is (0, 1).
  const std::array<uint32_t, 5> repeatedCorner = {0, 0, 0, 0, 0}, outside = {0, 0, 1, 0x7FFFFFFF, 1};
  for (const auto &[width, height] : {std::pair<uint32_t, uint32_t>{65536, 65536}, {40, 30}}) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + ": ";
    const struct {
      std::string name;
      Bytes bytes;
      int64_t size;
      QVStatusCode status;
    } cases[] = {
        {"one block a subband", mg2Tables(width, height, 1, {}), 0, QV_STATUS_SUCCESS},
        {"the last subband in 16 blocks, padded to 256 MiB", mg2Tables(width, height, 16, {}), 256 * kMiB,
         QV_STATUS_SUCCESS},
        {"the last count fitted to 16 MiB of zeros", mg2Tables(width, height, 1, {}, 16 * kMiB), 16 * kMiB,
         QV_STATUS_MG2_READ_FAILED},
        {"the last count fitted to 256 MiB of zeros", mg2Tables(width, height, 1, {}, 256 * kMiB), 256 * kMiB,
         QV_STATUS_MG2_READ_FAILED},
        {"16 blocks, then a corner taken, then 256 MiB of zeros",
         mg2Tables(width, height, 16, {repeatedCorner}, 256 * kMiB), 256 * kMiB, QV_STATUS_MG2_READ_FAILED},
        {"16 blocks, then one outside the subband", mg2Tables(width, height, 16, {outside}), 0,
         QV_STATUS_MG2_READ_FAILED},
    };
    TempFolder folder;
    for (const auto &c : cases) {
      const std::string path =
          writeSparse(folder, "tables.sid", {{0, c.bytes}}, std::max<int64_t>(c.size, int64_t(c.bytes.size())));
      const Opening opened = openCounted(path, width < 64);
      EXPECT_EQ(opened.status, c.status) << size << c.name;
      EXPECT_LT(opened.peak, kOpenBound) << size << c.name;
      if (opened.whole) {
        EXPECT_EQ(opened.whole->status, QV_STATUS_SUCCESS) << size << c.name;
      }
    }
  }
}

// The bound counts what the kit takes from the C allocator too: a raster buffer's bands are calloc'ed.
TEST(PaddedFiles, TheBoundSeesTheKitsRasterBuffers) {
#ifdef HEAPCOUNT_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime owns the C allocator";
#endif
  const QVIPixel grey(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  const int64_t start = heapcount::startPeak();
  heapcount::limit = start + kLimit;
  {
    QVIRasterBuffer within(grey, 1024, 4 * 1024, nullptr);
    EXPECT_GE(heapcount::live.load() - start, 4 * kMiB);
  }
  // Past the limit, the buffer's allocation fails as it would in a process out of memory.
  EXPECT_THROW(QVIRasterBuffer beyond(grey, 1024, 128 * 1024, nullptr), QVUtilException);
  heapcount::limit = 0;
  EXPECT_GE(heapcount::peakSince(start), 4 * kMiB);
  EXPECT_LT(heapcount::live.load() - start, kMiB);
}

TEST(PaddedFiles, FilesOfManySmallPacketsOrCutAfterTheirHeadersOpenAsBefore) {
  const Bytes mg3 = mg3Image();
  // A thousand metadata items of one byte each, of a kind that no read asks for: the reader's container
  // does not list them, and the file reads as without them.
  mg3test::FileBuilder many;
  many.raw(packetsOf(mg3));
  const int32_t kItems = 1000;
  for (int32_t id = 0; id < kItems; ++id)
    many.packet(mg3test::metadataPacket(2, 0, uint32_t(id)), mg3test::metadataPayload({uint8_t(id)}));
  TempFolder folder;
  const Opening plain = openCounted(writeFile(folder, "plain.sid", mg3), true);
  ASSERT_TRUE(plain.whole);
  {
    OpenedReader opened(writeFile(folder, "many.sid", many.bytes()));
    ASSERT_EQ(opened.status, QV_STATUS_SUCCESS);
    MG3ContainerMetadata *metadata = opened.reader->getStageManager()->getContainer()->getMetadataAccess();
    EXPECT_FALSE(metadata->hasMetadata(MG3MetadataDesc(2, 0, 0)));
    EXPECT_FALSE(metadata->hasMetadata(MG3MetadataDesc(2, kItems - 1, 0)));
    EXPECT_TRUE(decodeLevel(*opened.reader, 0) == *plain.whole);
  }
  // Cut inside the plane data, the last packet: the file opens and its read fails.
  const Opening cut = openCounted(writeFile(folder, "cut.sid", Bytes(mg3.begin(), mg3.end() - 16)), true);
  EXPECT_EQ(cut.status, QV_STATUS_SUCCESS);
  ASSERT_TRUE(cut.whole);
  EXPECT_NE(cut.whole->status, QV_STATUS_SUCCESS);
  // A last packet whose length runs past any position the file system takes (ext4 refuses 2^44 and
  // more) is not seeked over: the file opens and reads whole.
  const std::vector<Bytes> packets = mg3test::splitPackets(packetsOf(mg3));
  const Bytes &planeset = packets.back();
  const size_t planesetHeader = mg3test::packetHeader(mg3test::planesetPacket(0), planeset.size()).size();
  mg3test::FileBuilder far;
  for (size_t i = 0; i + 1 < packets.size(); ++i) far.raw(packets[i]);
  far.packet(mg3test::planesetPacket(0), Bytes(planeset.begin() + long(planesetHeader), planeset.end()),
             uint64_t(1) << 50);
  const Opening farOpened = openCounted(writeFile(folder, "far.sid", far.bytes()), true);
  EXPECT_EQ(farOpened.status, QV_STATUS_SUCCESS);
  ASSERT_TRUE(farOpened.whole);
  EXPECT_TRUE(*farOpened.whole == *plain.whole);
}
