/*
 * Writes small band products to disk, opens them through the codec and checks what the file, frame
 * and row iterator objects report and deliver. A test fills in `product` first, because open()
 * writes it as it stands and hands its header to the codec; openFrame() and rows() then lead to an
 * iterator that beginRows(), readRow() and nextRow() move along. Expected bytes come from
 * fastPixel(row, column, band), so a byte fetched from a wrong offset or band shows up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "FastTestProduct.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/SubRegionRowIteratorInterface.h"

namespace {

using fasttest::fastPixel;

class FastReadFile : public ::testing::Test, public FastTestProduct {
 protected:
  // Writes the files again on each call, so a changed `product` takes effect at the next open().
  // The unique_ptr takes over the codec's raw pointer, which is null when the product is refused.
  std::unique_ptr<Velim::ReadImageFileInterface> open() {
    write();
    return std::unique_ptr<Velim::ReadImageFileInterface>(codec.openReadFile(header(), nullptr));
  }
  // The region setters belong to the sub-region interface, hence the downcast. A failed cast is
  // recorded with EXPECT, since the ASSERT macros do not compile in a function that returns a
  // value.
  static std::unique_ptr<Velim::SubRegionRowIteratorInterface> rows(Velim::ReadImageFileFrameInterface &frame) {
    auto *iterator = dynamic_cast<Velim::SubRegionRowIteratorInterface *>(frame.createRowIterator());
    EXPECT_NE(iterator, nullptr);
    return std::unique_ptr<Velim::SubRegionRowIteratorInterface>(iterator);
  }
};

TEST_F(FastReadFile, FramesAreTheBandsFoundWithTheirSize) {
  product.bands = "123";
  // Band 2 is listed but has no file: two frames remain, and three files with the header.
  // `written.bandFiles` still counts the listed bands, so the third band is at index 2.
  product.omitBands = {'2'};
  const auto file = open();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->numFrames(), 2);
  EXPECT_EQ(file->numFiles(), 3);
  EXPECT_EQ(file->getFileSpecifierAt(0).utf8(), written.header);
  EXPECT_EQ(file->getFileSpecifierAt(1).utf8(), written.bandFiles[0]);
  EXPECT_EQ(file->getFileSpecifierAt(2).utf8(), written.bandFiles[2]);
  const Velim::FileSpecifier outside = file->getFileSpecifierAt(3);
  EXPECT_EQ(outside.string().characterType(), Velim::StringBuffer::Wide);
  EXPECT_TRUE(outside.string().isZero());
  // Frames 0 and 1 exist; these are the nearest indexes on either side.
  EXPECT_EQ(file->openFrame(-1), nullptr);
  EXPECT_EQ(file->openFrame(2), nullptr);

  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(1));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameIndex(), 1);
  int rowCount = 0, columnCount = 0;
  frame->getSize(rowCount, columnCount);
  EXPECT_EQ(rowCount, 12);
  EXPECT_EQ(columnCount, 24);
  EXPECT_EQ(frame->getColorModel(), Velim::ColorModelGrey);
  EXPECT_EQ(frame->getDataModel(), Velim::DataModelByte);
  EXPECT_EQ(frame->getBitsPerPixel(), 8);
  EXPECT_EQ(frame->getFrameTypeCode(), 3);
  EXPECT_EQ(frame->getReservedValue(), 0);
  EXPECT_EQ(frame->getReservedCount(), 0);
  EXPECT_EQ(frame->getReservedPointer(), nullptr);
  EXPECT_FALSE(frame->isReservedSet());
  EXPECT_TRUE(frame->supportsIteratorKind(Velim::RowIteratorPlain));
  EXPECT_TRUE(frame->supportsIteratorKind(Velim::RowIteratorSubRegion));
  EXPECT_FALSE(frame->supportsIteratorKind(Velim::RowIteratorSubSampling));

  // Frame 1 is the third band listed: its bytes carry band index 2.
  const auto iterator = rows(*frame);
  Velim::RowBuffer row(iterator->bytesPerRow());
  ASSERT_TRUE(iterator->beginRows());
  ASSERT_EQ(iterator->numRows(), 12);
  for (int r = 0; r < iterator->numRows(); ++r) {
    ASSERT_TRUE(iterator->readRow(row));
    for (int c = 0; c < 24; ++c) ASSERT_EQ(row.data()[c], fastPixel(r, c, 2)) << r << "," << c;
    iterator->nextRow();
  }
  iterator->endRows();
}

TEST_F(FastReadFile, ProductsWithBadBandsDoNotOpen) {
  product.bands = "12";
  product.sizeDelta = {{'2', -3}};
  EXPECT_EQ(open(), nullptr);
  // The header is still identified while the product does not open, so recognising the format does
  // not depend on the band sizes.
  EXPECT_EQ(codec.identifyFile(header(), nullptr), 3);
  // With the size put right, the second refusal can come only from the overridden header field.
  product.sizeDelta.clear();
  product.overrides = {{2, 0, "GEOMETRY"}};
  EXPECT_EQ(open(), nullptr);
}

TEST_F(FastReadFile, BandFileGoneSinceOpening) {
  product.bands = "12";
  const auto file = open();
  ASSERT_NE(file, nullptr);
  // The product was accepted with both bands, so the failure below shows that openFrame() goes to
  // the band file again. The other band stays usable.
  std::remove(written.bandFiles[0].c_str());
  EXPECT_EQ(file->openFrame(0), nullptr);
  EXPECT_TRUE(file->getFileSpecifierAt(1).string().isZero());
  std::unique_ptr<Velim::ReadImageFileFrameInterface> other(file->openFrame(1));
  EXPECT_NE(other, nullptr);
}

// Ends are inclusive: rows 5 to 5 and columns 10 to 19 make one row of ten pixels. The want fields
// hold what the getters answer after clamping.
struct RegionCase {
  const char *what;
  int startRow, startColumn, endRow, endColumn;  // as set; -1 for setFullRegion only
  int wantStartRow, wantStartColumn, wantEndRow, wantEndColumn;
};

TEST_F(FastReadFile, RegionsAreClampedAndRead) {
  product.bands = "1";
  const auto file = open();
  ASSERT_NE(file, nullptr);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_NE(frame, nullptr);
  // The frame's last row is 11 and its last column 23. Each bound is clamped to the frame alone,
  // not against the other bound: start (-5, 100000) becomes (0, 23), and end column -7 becomes 0
  // although the start column is 2.
  const RegionCase cases[] = {
      {"one row of ten", 5, 10, 5, 19, 5, 10, 5, 19},
      {"clamped start", -5, 100000, 11, 23, 0, 23, 11, 23},
      {"clamped end", 3, 2, 400, -7, 3, 2, 11, 0},
      {"full", -1, 0, 0, 0, 0, 0, 11, 23},
  };
  for (const RegionCase &c : cases) {
    const auto iterator = rows(*frame);
    if (c.startRow == -1) {
      // A start column other than 0 gives setFullRegion() something to undo.
      iterator->setRegionStart(0, 10);
      iterator->setFullRegion();
    } else {
      iterator->setRegionStart(c.startRow, c.startColumn);
      iterator->setRegionEnd(c.endRow, c.endColumn);
    }
    int r0, c0, r1, c1;
    iterator->getRegionStart(r0, c0);
    iterator->getRegionEnd(r1, c1);
    EXPECT_EQ(r0, c.wantStartRow) << c.what;
    EXPECT_EQ(c0, c.wantStartColumn) << c.what;
    EXPECT_EQ(r1, c.wantEndRow) << c.what;
    EXPECT_EQ(c1, c.wantEndColumn) << c.what;
    EXPECT_EQ(iterator->bytesPerRow(), 24) << c.what;
    const int columns = iterator->numColumns();
    Velim::RowBuffer row(iterator->bytesPerRow());
    ASSERT_TRUE(iterator->beginRows());
    for (int r = 0; r < iterator->numRows(); ++r) {
      // Filled anew for each row, so that bytes left from the row before cannot pass for a fresh
      // read.
      row.fill(0xAA);
      ASSERT_TRUE(iterator->readRow(row)) << c.what << " row " << r;
      for (int col = 0; col < 24; ++col) {
        // A region's pixels go to the front of a full-width buffer. In the first case bytes 0 to 9
        // are columns 10 to 19 of row 5, and bytes 10 to 23 keep the filler.
        const unsigned char expected = col < columns ? fastPixel(r0 + r, c0 + col, 0) : 0xAA;
        ASSERT_EQ(row.data()[col], expected) << c.what << " row " << r << " column " << col;
      }
      iterator->nextRow();
    }
  }
}

TEST_F(FastReadFile, NothingIsReadBeforeBeginRows) {
  product.bands = "1";
  const auto file = open();
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  const auto iterator = rows(*frame);
  Velim::RowBuffer row(iterator->bytesPerRow());
  row.fill(0xAA);
  // Success alone does not mean that a row was delivered: without beginRows() the call answers
  // true and leaves the buffer as it was.
  EXPECT_TRUE(iterator->readRow(row));
  EXPECT_EQ(row.data()[0], 0xAA);
}

// The second lines-per-band number gives the rows; a row that the band file does not hold is a failed
// read that leaves the buffer.
TEST_F(FastReadFile, RowsPastTheBandFileFailAndLeaveTheBuffer) {
  product.bands = "1";
  product.linesPerBand2 = 20;
  const auto file = open();
  ASSERT_NE(file, nullptr);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  const auto iterator = rows(*frame);
  EXPECT_EQ(iterator->numRows(), 20);
  // No end is set, so the region runs to the last column: columns 20 to 23 fill four bytes, and
  // the fifth keeps the filler.
  iterator->setRegionStart(11, 20);
  Velim::RowBuffer row(iterator->bytesPerRow());
  ASSERT_TRUE(iterator->beginRows());
  row.fill(0xAA);
  EXPECT_TRUE(iterator->readRow(row));
  EXPECT_EQ(row.data()[0], fastPixel(11, 20, 0));
  EXPECT_EQ(row.data()[3], fastPixel(11, 23, 0));
  EXPECT_EQ(row.data()[4], 0xAA);
  // Row 12 would start at byte 12 x 24 = 288, just where the band file ends.
  iterator->nextRow();
  row.fill(0xAA);
  EXPECT_FALSE(iterator->readRow(row));
  EXPECT_EQ(row.data()[0], 0xAA);
}

// A band file cut short after the product was opened: its last row is a failed read, not a row of
// what the buffer held before.
TEST_F(FastReadFile, ABandFileCutShortSinceOpeningFailsItsLastRow) {
  product.bands = "1";
  const auto file = open();
  ASSERT_NE(file, nullptr);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  ASSERT_NE(frame, nullptr);
  // 283 bytes are left. Row 11 starts at byte 264 and has 19 of its 24 bytes, so a partly filled
  // row must count as failed.
  std::filesystem::resize_file(written.bandFiles[0], 24 * 12 - 5);
  const auto iterator = rows(*frame);
  Velim::RowBuffer row(iterator->bytesPerRow());
  ASSERT_TRUE(iterator->beginRows());
  for (int r = 0; r < 11; ++r) {
    ASSERT_TRUE(iterator->readRow(row)) << r;
    iterator->nextRow();
  }
  EXPECT_FALSE(iterator->readRow(row));
}

// Row offsets beyond 32 bits must not wrap around to bytes near the start of the file.
TEST_F(FastReadFile, HugeRowNumbersDeliverNothing) {
  product.bands = "1";
  product.pixelsPerLine = 99999;
  product.linesPerBand = 1;
  product.linesPerBand2 = 99999;
  const auto file = open();
  ASSERT_NE(file, nullptr);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(0));
  const auto iterator = rows(*frame);
  Velim::RowBuffer row(iterator->bytesPerRow());
  // 99999 x 42951 is 89753 above 2^32.
  for (int r : {21475, 42950, 42951, 99998}) {
    // Wrapped to 32 bits, the offset of row 42951 would be 89753, which lies inside the single row
    // of 99999 bytes that the file holds, so the read would wrongly succeed. Rows 21475 and 42950
    // start just below 2^31 and 2^32.
    iterator->setRegionStart(r, 0);
    iterator->setRegionEnd(r, 9);
    ASSERT_TRUE(iterator->beginRows());
    row.fill(0xAA);
    EXPECT_FALSE(iterator->readRow(row)) << r;
    EXPECT_EQ(row.data()[0], 0xAA) << r;
  }
}

}  // namespace
