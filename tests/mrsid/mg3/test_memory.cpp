// The plane-index memory model: the reader's usage, the environment variable, the size estimate and
// its boundary, and the container's estimate with hostile header values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>

#include "MG3TestWriter.h"
#include "ScriptedStream.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3MemoryEstimate.h"
#include "mg3/MG3SingleImageReader.h"
#include "mg3/decode/MG3MemoryModelChoice.h"

using namespace Quovane;
using mg3test::Bytes;
using mg3test::ImageHeader;

namespace {

// Sets or clears QV_MG3_MEMORY_MODEL for one scope. The variable belongs to the whole process, so
// the destructor clears it even when a failed ASSERT leaves the test early. A value set before the
// test started is not put back.
class Environment {
 public:
  // Null removes the variable, while an empty string sets it to an empty value. The table in
  // EnvironmentAndPlanesetDecide has rows for both.
  explicit Environment(const char *value) {
    if (value)
      setenv("QV_MG3_MEMORY_MODEL", value, 1);
    else
      unsetenv("QV_MG3_MEMORY_MODEL");
  }
  ~Environment() { unsetenv("QV_MG3_MEMORY_MODEL"); }
};

// The subblock side is fixed at 4, so without levels a 64 x 64 image has 16 x 16 = 256 subblocks
// per band.
MG3ImageInfo image(uint32_t width, uint32_t height, uint16_t bands = 1, uint8_t levels = 0) {
  return MG3ImageInfo(0, width, height, levels, bands, 32, 4, 5, 0, 255, 1, 0, 1, 0, 1, 0);
}

// Builds a planeset packet with no plane bytes attached; dataSize is only a claim, which lets the
// tests use sizes of many megabytes without allocating them.
std::unique_ptr<MG3PlanesetPacket> planeset(int32_t order, int32_t layout, uint64_t dataSize, uint8_t major = 0,
                                            uint8_t minor = 0) {
  std::unique_ptr<MG3PlanesetPacket> p(MG3PlanesetPacket::create(MG3PacketType(4, 0, 0, 0, major, minor)));
  p->setOrderCode(order);
  p->setLayout(layout);
  p->setDataSize(dataSize);
  return p;
}

// A file with the given header and a planeset head that claims dataSize bytes of planes.
Bytes fileWith(const ImageHeader &h, uint64_t dataSize) {
  // The payload is a ten-byte head: two single bytes, then the 64-bit data size. No planes follow,
  // so the file stays small whatever size it claims.
  Bytes payload;
  mg3test::ByteSink(payload).u8(5).u8(0).u64(dataSize);
  mg3test::FileBuilder b;
  b.packet(mg3test::headerPacket(0), mg3test::headerPayload(h));
  b.packet(mg3test::planesetPacket(0), payload);
  return b.bytes();
}

}  // namespace

TEST(MG3MemoryModel, UsageMapsToModel) {
  // The two refused rows leave model at its initialiser, which the loop does not compare.
  const struct {
    int32_t usage;
    QVStatusCode status;
    MG3MemoryModel model = MG3_MEMORY_MODEL_FULL;
  } rows[] = {{1, QV_STATUS_SUCCESS, MG3_MEMORY_MODEL_DEFAULT},
              {2, QV_STATUS_SUCCESS, MG3_MEMORY_MODEL_PARTIAL},
              {3, QV_STATUS_SUCCESS, MG3_MEMORY_MODEL_FULL},
              {4, QV_STATUS_SUCCESS, MG3_MEMORY_MODEL_FULL},
              {0, QV_STATUS_BAD_MEMORY_USAGE},
              {5, QV_STATUS_BAD_MEMORY_USAGE}};
  for (const auto &r : rows) {
    MG3MemoryModel model = MG3MemoryModel(0);
    EXPECT_EQ(MG3SingleImageReader::memoryModelForUsage(r.usage, model), r.status) << r.usage;
    if (r.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(model, r.model) << r.usage;
    }
  }
}

// The environment against the planeset's form and the reader's model. A small image: the estimate
// picks the full table.
TEST(MG3MemoryModel, EnvironmentAndPlanesetDecide) {
  const MG3MemoryModel F = MG3_MEMORY_MODEL_FULL, P = MG3_MEMORY_MODEL_PARTIAL, D = MG3_MEMORY_MODEL_DEFAULT;
  struct Form {
    int32_t order, layout;
    uint8_t major, minor;
  };
  // Of these forms only order 1 with layout 2 can keep the partial model, with minor version 0 or
  // 1. The other three are expected to give the full model even when partial is requested.
  const Form pipeDataFirst{1, 2, 0, 0}, pipeDataFirstLong{1, 2, 0, 1}, interleaved{1, 0, 0, 0}, rasterBlock{1, 3, 0, 0},
      subbandOrder{5, 2, 0, 0};
  // A recognised value replaces the requested model, and the planeset's form can still overrule
  // it. "fullest" and "partia" are recognised, but "part", "Full", "junk" and the empty string
  // leave the request as it was. "default" turns a partial request into the estimate's choice,
  // which is full here.
  const struct {
    const char *env;
    Form form;
    MG3MemoryModel requested, expected;
  } rows[] = {
      {nullptr, pipeDataFirst, P, P},     {nullptr, pipeDataFirst, F, F},   {nullptr, pipeDataFirst, D, F},
      {nullptr, interleaved, P, F},       {nullptr, rasterBlock, P, F},     {nullptr, subbandOrder, P, F},
      {nullptr, pipeDataFirstLong, P, P}, {"full", pipeDataFirst, P, F},    {"fullest", pipeDataFirst, P, F},
      {"partial", pipeDataFirst, F, P},   {"partia", pipeDataFirst, F, P},  {"partial", interleaved, F, F},
      {"partial", rasterBlock, F, F},     {"default", pipeDataFirst, P, F}, {"junk", pipeDataFirst, P, P},
      {"Full", pipeDataFirst, P, P},      {"", pipeDataFirst, F, F},        {"part", pipeDataFirst, F, F},
  };
  // The table takes 256 x 32 x 8 = 65536 bytes and the 100 bytes of planes add 340, far below
  // 2^28, so the default model resolves to full.
  const MG3ImageInfo info = image(64, 64);
  for (const auto &r : rows) {
    Environment env(r.env);
    std::unique_ptr<MG3PlanesetPacket> p = planeset(r.form.order, r.form.layout, 100, r.form.major, r.form.minor);
    MG3MemoryModel model = MG3MemoryModel(0);
    ASSERT_EQ(mg3ResolveMemoryModel(r.requested, info, *p, model), QV_STATUS_SUCCESS);
    EXPECT_EQ(model, r.expected) << (r.env ? r.env : "unset") << " layout " << r.form.layout << " order "
                                 << r.form.order << " requested " << r.requested;
  }
}

// 17 subblocks of one band: 17 x 32 x 8 = 4352 bytes for the table, and 78946850 bytes of planes at
// 3.4 a byte give 268419290 more: 2^28 - 11814 before the fixed part, which is no longer below 2^28.
// One subblock and five bytes of planes fewer stay below.
TEST(MG3MemoryModel, EstimateBoundary) {
  // An inherited value would override the default request, and the estimate would no longer
  // decide.
  Environment env(nullptr);
  const struct {
    uint32_t width;
    uint64_t dataSize;
    int64_t bytes;
    // With 11814 bytes for the fixed part, the first row gives 4352 + 268419290 + 11814 = 2^28
    // exactly. The second has 16 subblocks, so 256 bytes less of table, and 75 more bytes of
    // planes, which add 255: one byte below the limit.
    MG3MemoryModel model;
  } rows[] = {{68, 78946850, int64_t(1) << 28, MG3_MEMORY_MODEL_PARTIAL},
              {64, 78946925, (int64_t(1) << 28) - 1, MG3_MEMORY_MODEL_FULL}};
  for (const auto &r : rows) {
    const MG3ImageInfo info = image(r.width, 4);
    ASSERT_EQ(info.getTotalSubblocks(), r.width / 4);
    MG3MemoryModel model;
    // The temporary packet lives until the end of the full expression, so it outlasts the call
    // that reads it.
    ASSERT_EQ(mg3ResolveMemoryModel(MG3_MEMORY_MODEL_DEFAULT, info, *planeset(1, 2, r.dataSize), model),
              QV_STATUS_SUCCESS);
    EXPECT_EQ(model, r.model) << r.width;

    // The container must reach the same byte count from a parsed file, so the header's default
    // height and subblock size have to give the same subblock count as image(width, 4).
    ImageHeader h;
    h.width = r.width;
    mg3test::ScriptedStream stream(fileWith(h, r.dataSize));
    MG3FileSimpleContainer container(&stream, false);
    ASSERT_EQ(container.open(), QV_STATUS_SUCCESS);
    int64_t bytes = 0;
    ASSERT_EQ(container.estimateMemoryUsage(0, bytes), QV_STATUS_SUCCESS);
    EXPECT_EQ(bytes, r.bytes);
    // The container was made with false as its second argument, and the stream must be closed
    // again once the estimate is done.
    EXPECT_FALSE(stream.isOpen());
  }
}

// A data size near 2^64 saturates instead of converting an out-of-range double; an image without
// bands is refused before the division.
TEST(MG3MemoryModel, HostileEstimatesAreBounded) {
  int64_t signedBytes = 0;
  uint64_t bytes = 0;
  const MG3ImageInfo info = image(64, 64);
  // The type of the last argument selects the signed or unsigned form, and each saturates at its
  // own maximum.
  ASSERT_EQ(mg3EstimatePlaneIndexBytes(info, ~uint64_t(0), signedBytes), QV_STATUS_SUCCESS);
  EXPECT_EQ(signedBytes, std::numeric_limits<int64_t>::max());
  ASSERT_EQ(mg3EstimatePlaneIndexBytes(info, ~uint64_t(0), bytes), QV_STATUS_SUCCESS);
  EXPECT_EQ(bytes, std::numeric_limits<uint64_t>::max());
  // 2^63 fits in 64 bits, but 3.4 times it is about 3.1e19, above 2^64 at about 1.8e19, so the
  // product has to saturate too.
  ASSERT_EQ(mg3EstimatePlaneIndexBytes(info, uint64_t(1) << 63, bytes), QV_STATUS_SUCCESS);
  EXPECT_EQ(bytes, std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(mg3EstimatePlaneIndexBytes(image(64, 64, 0), 100, bytes), QV_STATUS_MG3_UNSUPPORTED_FORMAT);

  ImageHeader h;
  mg3test::ScriptedStream stream(fileWith(h, ~uint64_t(0)));
  MG3FileSimpleContainer container(&stream, true);
  // Opening succeeds although the claimed size is far larger than the file; the claim shows up
  // only in the estimate.
  ASSERT_EQ(container.open(), QV_STATUS_SUCCESS);
  ASSERT_EQ(container.estimateMemoryUsage(0, signedBytes), QV_STATUS_SUCCESS);
  EXPECT_EQ(signedBytes, std::numeric_limits<int64_t>::max());
  // The file holds a header for image 0 only, so asking for image 1 is an error, not an estimate
  // of zero.
  EXPECT_EQ(container.estimateMemoryUsage(1, signedBytes), QV_STATUS_MG3_INVALID_STATE);
}
