// Raster buffer: windows over shared planes, imports and exports across layouts and strides, fills.
#include "QVIODynamicMemStream.h"
#include "QVIPixel.h"
#include "QVIRasterBuffer.h"
#include "QVUtilException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Quovane;

namespace {

// Repeatable test bytes that differ from their neighbours, so a shifted or swapped copy shows up.
// The i >> 3 term keeps the sequence from repeating after 256 bytes. With seed 3, byte 0 is 33,
// byte 1 is 70 and byte 8 is 74.
std::vector<uint8_t> patternBytes(size_t count, unsigned seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t((i * 37 + seed * 11 + (i >> 3)) & 0xFF);
  return bytes;
}

// Two bands of 1 and 2 bytes make a 3-byte pixel. Code that multiplies the band number by one
// sample size fails on it, because each band needs its own size and offset.
QVIPixel mixedPixel() {
  QVISample samples[2] = {QVISample(QVI_COLOR_UNSPECIFIED, QVI_SAMPLE_UINT8, nullptr),
                          QVISample(QVI_COLOR_UNSPECIFIED, QVI_SAMPLE_UINT16, nullptr)};
  return QVIPixel(samples, 2, QVI_COLORSPACE_MULTIBAND);
}

struct Layout {
  const char *name;
  QVIPixel pixel;
  // Status expected from exportPixelInterleaved alone; the imports and the other exports must
  // succeed for each layout.
  QVStatusCode interleavedExport;
};

std::vector<Layout> layouts() {
  std::vector<Layout> list;
  list.push_back({"gray8", QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8), QV_STATUS_SUCCESS});
  list.push_back({"rgb8", QVIPixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8), QV_STATUS_SUCCESS});
  list.push_back({"rgb16", QVIPixel(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16), QV_STATUS_SUCCESS});
  list.push_back({"rgba8", QVIPixel(QVI_COLORSPACE_RGB_ALPHA, 4, QVI_SAMPLE_UINT8), QV_STATUS_SUCCESS});
  list.push_back({"grayf32", QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_FLOAT32), QV_STATUS_SUCCESS});
  // The one layout whose interleaved export is refused. Its import, strided export and band
  // exports still have to work.
  list.push_back(
      {"multif64", QVIPixel(QVI_COLORSPACE_MULTIBAND, 2, QVI_SAMPLE_FLOAT64), QV_STATUS_UNSUPPORTED_DATATYPE});
  list.push_back({"mixed", mixedPixel(), QV_STATUS_SUCCESS});
  return list;
}

// Total 7 x 5 planes with a 4 x 3 window at (2, 1).
QVIRasterBuffer innerWindow(const QVIPixel &pixel) { return QVIRasterBuffer(pixel, 7, 5, 2, 1, 4, 3, nullptr); }

// Size of the whole plane rather than the window: 7 x 5 = 35 bytes for gray8 in innerWindow. The
// cast comes first so that the product is formed in size_t, not in 32 bits.
size_t planeBytes(const QVIRasterBuffer &buffer, uint16_t band) {
  return size_t(buffer.getTotalNumCols()) * buffer.getTotalNumRows() * buffer.getSampleSize(band);
}

// Snapshot of a complete plane, including the samples around the window, so that writes outside
// the window can be detected. Being a copy, it can also serve as the state before an operation. It
// relies on the rows following each other without padding.
std::vector<uint8_t> planeCopy(const QVIRasterBuffer &buffer, uint16_t band) {
  const uint8_t *plane = static_cast<const uint8_t *>(buffer.getTotalBandData(band));
  return std::vector<uint8_t>(plane, plane + planeBytes(buffer, band));
}

}  // namespace

TEST(RasterBuffer, NewPlanesAreZeroAndWindowsAddressThem) {
  const QVIPixel rgb(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16);
  // The planes are 10 x 8 and the window is 5 x 4 with its corner at (1, 2).
  QVIRasterBuffer buffer(rgb, 10, 8, 1, 2, 5, 4, nullptr);
  // Both sizes count pixels, not bytes: neither the three bands nor the 2-byte samples enter into
  // 10 x 8 and 5 x 4.
  EXPECT_EQ(buffer.getTotalSize(), 80u);
  EXPECT_EQ(buffer.getWindowSize(), 20u);
  for (uint16_t b = 0; b < 3; ++b)
    for (uint8_t byte : planeCopy(buffer, b)) ASSERT_EQ(byte, 0);
  // Window coordinates are plane coordinates less the corner, so window (3, 1) is plane (4, 3).
  EXPECT_EQ(buffer.getWindowSamplePtr(0, 0, 1), buffer.getTotalSamplePtr(1, 2, 1));
  EXPECT_EQ(buffer.getWindowSamplePtr(3, 1, 2), buffer.getTotalSamplePtr(4, 3, 2));
  // inWindow takes plane coordinates. The window covers columns 1 to 5 and rows 2 to 5, so (5, 5)
  // is its last pixel, while column 6 and row 6 are already outside.
  EXPECT_TRUE(buffer.inWindow(1, 2));
  EXPECT_TRUE(buffer.inWindow(5, 5));
  EXPECT_FALSE(buffer.inWindow(6, 5));
  EXPECT_FALSE(buffer.inWindow(0, 2));
  EXPECT_FALSE(buffer.inWindow(1, 6));
  // An alignment of 0 leaves the value alone instead of dividing by zero, and a multiple such as
  // 12 is not pushed up to the next one.
  EXPECT_EQ(alignUp(10, 0), 10u);
  EXPECT_EQ(alignUp(12, 4), 12u);
  EXPECT_EQ(alignUp(13, 4), 16u);
}

TEST(RasterBuffer, SubWindowWritesThroughToTheParentPlanes) {
  const QVIPixel gray(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  QVIRasterBuffer parent(gray, 10, 8, 1, 1, 8, 6, nullptr);
  // The offset counts from the parent's window, not from its planes: (2, 3) plus the parent's
  // corner (1, 1) is plane position (3, 4).
  QVIRasterBuffer child(parent, 2, 3, 3, 2);
  // Without a size the window takes what is left of the parent: 8 - 2 = 6 columns and 6 - 3 = 3
  // rows.
  QVIRasterBuffer rest(parent, 2, 3);
  EXPECT_EQ(rest.getNumCols(), 6u);
  EXPECT_EQ(rest.getNumRows(), 3u);
  QVIPixel value(gray);
  // Any non-zero value would do; new planes are zero, so touched samples stand out.
  value.setSampleValuesUint8(0xAB);
  ASSERT_EQ(child.fill(value), QV_STATUS_SUCCESS);
  const std::vector<uint8_t> plane = planeCopy(parent, 0);
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t c = 0; c < 10; ++c) {
      // The child's 3 x 2 pixels in plane coordinates: columns 3 to 5 and rows 4 to 5, with the
      // ends excluded.
      const bool inChild = c >= 3 && c < 6 && r >= 4 && r < 6;
      EXPECT_EQ(plane[r * 10 + c], inChild ? 0xAB : 0) << c << "," << r;
    }
}

TEST(RasterBuffer, WindowsOutsideTheirPlanesOrParentAreRefused) {
  const QVIPixel gray(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  QVIRasterBuffer parent(gray, 10, 8, 1, 1, 8, 6, nullptr);
  struct Case {
    uint32_t colDelta, rowDelta, cols, rows;
  };
  // The limit is the parent's 8 x 6 window, although its planes are larger: 9 columns would fit
  // the 10 of the plane but are refused. The next two overrun through their offset, 6 + 3 > 8 and
  // 5 + 2 > 6. The last is empty, yet its start at column 9 already lies beyond the edge.
  for (const Case &c : {Case{0, 0, 9, 1}, Case{6, 0, 3, 1}, Case{0, 5, 1, 2}, Case{9, 0, 0, 0}}) {
    // A try block instead of EXPECT_THROW, because the status inside the exception is checked too.
    try {
      QVIRasterBuffer child(parent, c.colDelta, c.rowDelta, c.cols, c.rows);
      ADD_FAILURE() << "accepted " << c.colDelta << "," << c.rowDelta;
    } catch (const QVUtilException &e) {
      EXPECT_EQ(e.getStatus(), QV_STATUS_BUFFER_WINDOW_FAILED);
    }
  }
  // With the start past the edge there is no remainder to take: 8 - 9 would wrap in unsigned
  // arithmetic.
  EXPECT_THROW(QVIRasterBuffer(parent, 9, 0), QVUtilException);
  // The same rule holds for a window on new planes: 5 + 6 = 11 columns do not fit into 10.
  EXPECT_THROW(QVIRasterBuffer(gray, 10, 8, 5, 0, 6, 1, nullptr), QVUtilException);
}

TEST(RasterBuffer, OversizedPlanesThrowInsteadOfWrapping) {
  const QVIPixel gray8(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  const QVIPixel gray16(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16);
  struct Case {
    // A reference, so the two pixels above must outlive the cases.
    const QVIPixel &pixel;
    uint32_t cols, rows;
  };
  // Each size breaks a different shortcut. 100000 x 100000 is 10^10 bytes, which 32 bits would cut
  // to 1410065408. 2^20 x 2^13 samples wrap to exactly 0 there. The last one, doubled for its
  // 2-byte samples, exceeds even 64 bits.
  for (const Case &c :
       {Case{gray8, 100000, 100000}, Case{gray16, 1u << 20, 1u << 13}, Case{gray16, 0xFFFFFFFFu, 0xFFFFFFFFu}}) {
    try {
      QVIRasterBuffer buffer(c.pixel, c.cols, c.rows, nullptr);
      ADD_FAILURE() << "allocated " << c.cols << " x " << c.rows;
    } catch (const QVUtilException &e) {
      EXPECT_EQ(e.getStatus(), QV_STATUS_OUT_OF_MEMORY);
    }
  }
}

TEST(RasterBuffer, InterleavedAndBandRoundTripsAcrossLayouts) {
  for (const Layout &layout : layouts()) {
    SCOPED_TRACE(layout.name);
    QVIRasterBuffer buffer = innerWindow(layout.pixel);
    const uint16_t bands = buffer.getNumBands();
    const size_t pixelBytes = layout.pixel.getNumBytes();
    // 12 is the 4 x 3 window of innerWindow, so rgb16 with 6 bytes a pixel needs 72 bytes.
    const size_t windowBytes = pixelBytes * 12;
    const std::vector<uint8_t> source = patternBytes(windowBytes, 3);

    ASSERT_EQ(buffer.importPixelInterleaved(source.data()), QV_STATUS_SUCCESS);
    // The samples outside the window keep their zero bytes.
    const std::vector<uint8_t> plane0 = planeCopy(buffer, 0);
    for (uint32_t r = 0; r < 5; ++r)
      for (uint32_t c = 0; c < 7; ++c)
        if (!buffer.inWindow(c, r)) {
          for (uint32_t k = 0; k < buffer.getSampleSize(0); ++k)
            ASSERT_EQ(plane0[(r * 7 + c) * buffer.getSampleSize(0) + k], 0);
        }

    // The export allocates the block and the caller releases it with free. Starting from null lets
    // the refused layout prove that the pointer was left alone.
    void *exported = nullptr;
    ASSERT_EQ(buffer.exportPixelInterleaved(exported), layout.interleavedExport);
    if (layout.interleavedExport == QV_STATUS_SUCCESS) {
      EXPECT_EQ(memcmp(exported, source.data(), windowBytes), 0);
      free(exported);
    } else {
      EXPECT_EQ(exported, nullptr);
    }

    // Strides that reproduce the packed layout give the same bytes for uniform pixels.
    std::vector<uint8_t> strided(windowBytes, 0xEE);
    // exportWithStrides takes one band stride for all bands, so it can reproduce the packed layout
    // only where the samples are equally large. The mixed pixel is skipped here.
    const size_t size0 = buffer.getSampleSize(0);
    bool uniform = true;
    for (uint16_t b = 0; b < bands; ++b) uniform = uniform && buffer.getSampleSize(b) == size0;
    if (uniform) {
      // The strides are for pixel, row and band, in bytes: 3, 12 and 1 for rgb8 with 4 columns.
      // The target was filled with 0xEE, so bytes left unwritten would spoil the comparison.
      ASSERT_EQ(buffer.exportWithStrides(strided.data(), pixelBytes, pixelBytes * 4, size0), QV_STATUS_SUCCESS);
      EXPECT_EQ(strided, source);
    }

    // The same bytes are now read as whole bands one after the other, which overwrites the window
    // filled by the interleaved import.
    ASSERT_EQ(buffer.importBandSequential(source.data()), QV_STATUS_SUCCESS);
    // exportBands hands over an array of pointers and a separate block for each band, all of them
    // owned by the caller.
    void **bandBlocks = nullptr;
    ASSERT_EQ(buffer.exportBands(bandBlocks), QV_STATUS_SUCCESS);
    // Start of the current band within the source. For the mixed pixel, band 0 takes 12 bytes from
    // 0 and band 1 takes 24 bytes from 12.
    size_t offset = 0;
    for (uint16_t b = 0; b < bands; ++b) {
      const size_t bytes = 12 * buffer.getSampleSize(b);
      EXPECT_EQ(memcmp(bandBlocks[b], source.data() + offset, bytes), 0) << "band " << b;
      offset += bytes;
      free(bandBlocks[b]);
    }
    // The array goes last, since the loop still reads the band pointers from it.
    free(bandBlocks);
    void *sequential = nullptr;
    ASSERT_EQ(buffer.exportBandSequential(sequential), QV_STATUS_SUCCESS);
    EXPECT_EQ(memcmp(sequential, source.data(), windowBytes), 0);
    free(sequential);
  }
}

TEST(RasterBuffer, StridedExportLeavesTheFourthByteAlone) {
  const QVIPixel rgb(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  const uint32_t cols = 5, rows = 3;
  QVIRasterBuffer buffer(rgb, cols, rows, nullptr);
  const std::vector<uint8_t> source = patternBytes(cols * rows * 3, 9);
  ASSERT_EQ(buffer.importPixelInterleaved(source.data()), QV_STATUS_SUCCESS);
  // Room for 4 bytes a pixel although the buffer has three bands; 0xFF marks the bytes that must
  // survive.
  std::vector<uint8_t> out(cols * rows * 4, 0xFF);
  // A band stride of 1 puts the bands at bytes 0, 1 and 2 of each 4-byte pixel. Nothing is written
  // to byte 3, so a caller can preset an opaque alpha there.
  ASSERT_EQ(buffer.exportWithStrides(out.data(), 4, 4 * cols, 1), QV_STATUS_SUCCESS);
  for (size_t p = 0; p < cols * rows; ++p) {
    EXPECT_EQ(out[p * 4 + 0], source[p * 3 + 0]);
    EXPECT_EQ(out[p * 4 + 1], source[p * 3 + 1]);
    EXPECT_EQ(out[p * 4 + 2], source[p * 3 + 2]);
    EXPECT_EQ(out[p * 4 + 3], 0xFF);
  }
  // Band-sequential strides (band stride = one plane) for a 16-bit buffer.
  const QVIPixel rgb16(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16);
  QVIRasterBuffer wide(rgb16, 2, 2, nullptr);
  const std::vector<uint8_t> wideSource = patternBytes(2 * 2 * 6, 1);
  ASSERT_EQ(wide.importPixelInterleaved(wideSource.data()), QV_STATUS_SUCCESS);
  std::vector<uint8_t> planar(2 * 2 * 6);
  // A pixel stride of 2 is one sample, 4 is a row of two and 8 is a plane of 2 x 2 samples. Pixel
  // (1, 1) of band 2 lands at 2 + 4 + 16 = 22, the last sample of the 24 bytes.
  ASSERT_EQ(wide.exportWithStrides(planar.data(), 2, 4, 8), QV_STATUS_SUCCESS);
  void *sequential = nullptr;
  ASSERT_EQ(wide.exportBandSequential(sequential), QV_STATUS_SUCCESS);
  EXPECT_EQ(memcmp(sequential, planar.data(), planar.size()), 0);
  free(sequential);
}

TEST(RasterBuffer, CopyTakesOnlyTheCommonAreaOfCompatibleBuffers) {
  const QVIPixel gray(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8);
  QVIRasterBuffer small(gray, 3, 2, nullptr);
  QVIRasterBuffer large(gray, 5, 4, nullptr);
  QVIPixel one(gray), two(gray);
  one.setSampleValuesUint8(1);
  two.setSampleValuesUint8(2);
  small.fill(one);
  large.fill(two);
  // The windows are laid corner on corner. Only the 3 x 2 pixels present in both are copied, and
  // the rest of the larger buffer keeps its 2s.
  ASSERT_EQ(large.copyFrom(small), QV_STATUS_SUCCESS);
  const std::vector<uint8_t> plane = planeCopy(large, 0);
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 5; ++c) EXPECT_EQ(plane[r * 5 + c], (c < 3 && r < 2) ? 1 : 2);

  struct Case {
    QVIPixel other;
    QVStatusCode expected;
  };
  // Each case differs from the 8-bit gray target in a single property, so the status names that
  // property and does not depend on the order of the checks.
  const Case cases[] = {
      {QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT16), QV_STATUS_DATATYPE_MISMATCH},
      {QVIPixel(QVI_COLORSPACE_MULTIBAND, 1, QVI_SAMPLE_UINT8), QV_STATUS_COLORSPACE_MISMATCH},
      {QVIPixel(QVI_COLORSPACE_GRAYSCALE, 2, QVI_SAMPLE_UINT8), QV_STATUS_BAND_COUNT_MISMATCH},
  };
  for (const Case &c : cases) {
    QVIRasterBuffer other(c.other, 3, 2, nullptr);
    EXPECT_EQ(large.copyFrom(other), c.expected);
  }
  // A refused copy must not have written anything: the plane still equals the snapshot taken after
  // the good copy.
  EXPECT_EQ(planeCopy(large, 0), plane);
}

TEST(RasterBuffer, FillClearAndByteSwapPerSampleSize) {
  struct Case {
    QVISampleType type;
    QVStatusCode swap;
  };
  // A single byte has no order to swap, so that type is refused and its samples have to stay as
  // they are.
  const Case cases[] = {{QVI_SAMPLE_UINT8, QV_STATUS_UNSUPPORTED_DATATYPE},
                        {QVI_SAMPLE_SINT16, QV_STATUS_SUCCESS},
                        {QVI_SAMPLE_FLOAT32, QV_STATUS_SUCCESS},
                        {QVI_SAMPLE_FLOAT64, QV_STATUS_SUCCESS}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.type));
    const QVIPixel pixel(QVI_COLORSPACE_MULTIBAND, 2, c.type);
    QVIRasterBuffer buffer(pixel, 6, 4, 1, 1, 4, 2, nullptr);
    const uint32_t size = buffer.getSampleSize(0);
    QVIPixel value(pixel);
    // Nine bytes, because band 1 starts one byte later and a FLOAT64 sample then reads up to
    // bytes[8]. The shift gives the bands different values, so mixing them up is noticed.
    const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    value.setSampleValueBytes(0, bytes);
    value.setSampleValueBytes(1, bytes + 1);
    ASSERT_EQ(buffer.fill(value), QV_STATUS_SUCCESS);
    const std::vector<uint8_t> filled0 = planeCopy(buffer, 0);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t col = 0; col < 6; ++col)
        for (uint32_t k = 0; k < size; ++k)
          ASSERT_EQ(filled0[(r * 6 + col) * size + k], buffer.inWindow(col, r) ? bytes[k] : 0);

    ASSERT_EQ(buffer.byteSwap(), c.swap);
    const std::vector<uint8_t> swapped1 = planeCopy(buffer, 1);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t col = 0; col < 6; ++col)
        for (uint32_t k = 0; k < size; ++k) {
          // For SINT16, band 1 holds 2, 3 and becomes 3, 2: k = 0 reads bytes[1 + 2 - 1 - 0] =
          // bytes[2]. Where the swap is refused, the filled bytes are expected unchanged.
          const uint8_t expected = !buffer.inWindow(col, r)      ? 0
                                   : c.swap == QV_STATUS_SUCCESS ? bytes[1 + size - 1 - k]
                                                                 : bytes[1 + k];
          ASSERT_EQ(swapped1[(r * 6 + col) * size + k], expected);
        }

    // Nothing was ever written outside the window, so once the window is cleared the complete
    // planes are zero again.
    buffer.clearWindow();
    for (uint16_t b = 0; b < 2; ++b)
      for (uint8_t byte : planeCopy(buffer, b)) ASSERT_EQ(byte, 0);
  }
  const QVIPixel rgb(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  QVIRasterBuffer buffer(rgb, 2, 2, nullptr);
  EXPECT_EQ(buffer.fill(QVIPixel(QVI_COLORSPACE_GRAYSCALE, 1, QVI_SAMPLE_UINT8)), QV_STATUS_BAND_COUNT_MISMATCH);
}

TEST(RasterBuffer, EmptyWindowsDoNothingButAllocatingExportsStillAllocate) {
  const QVIPixel rgb(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT8);
  QVIRasterBuffer parent(rgb, 4, 4, nullptr);
  // Zero columns by two rows, starting inside the parent, is an accepted window.
  QVIRasterBuffer empty(parent, 1, 1, 0, 2);
  const std::vector<uint8_t> before = planeCopy(parent, 0);
  // One byte is enough, since an empty window has no pixels to read from it.
  const uint8_t dummy[1] = {7};
  EXPECT_EQ(empty.importPixelInterleaved(dummy), QV_STATUS_SUCCESS);
  EXPECT_EQ(empty.fill(QVIPixel(rgb)), QV_STATUS_SUCCESS);
  EXPECT_EQ(empty.copyFrom(parent), QV_STATUS_SUCCESS);
  // The block is non-null even with nothing to store, so a caller can tell success from failure by
  // the pointer and free it as usual.
  void *block = nullptr;
  EXPECT_EQ(empty.exportPixelInterleaved(block), QV_STATUS_SUCCESS);
  EXPECT_NE(block, nullptr);
  free(block);
  EXPECT_EQ(planeCopy(parent, 0), before);
}

TEST(RasterBuffer, StreamRoundTripsAndTruncatedStreams) {
  const QVIPixel rgb(QVI_COLORSPACE_RGB, 3, QVI_SAMPLE_UINT16);
  QVIRasterBuffer buffer = innerWindow(rgb);
  const std::vector<uint8_t> source = patternBytes(12 * 6, 5);
  ASSERT_EQ(buffer.importPixelInterleaved(source.data()), QV_STATUS_SUCCESS);

  for (bool interleaved : {true, false}) {
    QVIODynamicMemStream stream;
    ASSERT_EQ(stream.initialize(64, 1.6f), QV_STATUS_SUCCESS);
    ASSERT_EQ(stream.open(), QV_STATUS_SUCCESS);
    // Both directions of a round trip must use the same order, because the stream holds bare
    // samples with no note of their layout.
    ASSERT_EQ(interleaved ? buffer.exportPixelInterleavedToStream(stream) : buffer.exportBandSequentialToStream(stream),
              QV_STATUS_SUCCESS);
    // Exactly the 72 bytes of the window were written, with no header or padding.
    EXPECT_EQ(stream.tell(), int64_t(source.size()));

    QVIRasterBuffer copy = innerWindow(rgb);
    // Writing left the position at the end, so the import would find nothing without this.
    ASSERT_EQ(stream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    ASSERT_EQ(interleaved ? copy.importPixelInterleavedFromStream(stream) : copy.importBandSequentialFromStream(stream),
              QV_STATUS_SUCCESS);
    // Band 2 comes last in both orders, so bytes lost or added earlier would shift it. The whole
    // plane is compared, zeros around the window included.
    EXPECT_EQ(planeCopy(copy, 2), planeCopy(buffer, 2));

    // One byte short of a window: a failure, although the memory stream reports no error.
    QVIODynamicMemStream shortStream;
    ASSERT_EQ(shortStream.initialize(64, 1.6f), QV_STATUS_SUCCESS);
    ASSERT_EQ(shortStream.open(), QV_STATUS_SUCCESS);
    // 71 of the 72 bytes, leaving the last sample of band 2 incomplete.
    ASSERT_EQ(shortStream.write(source.data(), uint32_t(source.size() - 1)), source.size() - 1);
    ASSERT_EQ(shortStream.seek(0, QV_SEEK_FROM_START), QV_STATUS_SUCCESS);
    // Only the status is judged. copy already holds the full picture from the import above, so its
    // contents would say nothing about this one.
    EXPECT_NE(interleaved ? copy.importPixelInterleavedFromStream(shortStream)
                          : copy.importBandSequentialFromStream(shortStream),
              QV_STATUS_SUCCESS);
  }
}
