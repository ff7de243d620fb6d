/*
 * Writes small DOQ files, opens them through the codec as a host would and checks the frame's
 * pixel layout, the rows of its iterator, its regions and its properties. The path runs from codec
 * to file to frame to row iterator, and the iterator needs beginRows() before reading and
 * endRows() after it. Expected samples come from the same pattern that was written to the file.
 * Row buffers are first filled with 0xAB, so that a byte the reader did not touch can be told from
 * one it delivered. The last tests cover files that open but give no frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DoqFileWriter.h"
#include "DoqFormatCodec.h"
#include "DoqPropertySetIterator.h"
#include "DoqStrings.h"
#include "DoqValueProperties.h"
#include "TempFolder.h"
#include "velimcore/CorrelationPropertySetIterator.h"
#include "velimcore/FormatCodecExternalCorrelation.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/SubRegionRowIteratorInterface.h"
#include "velimcore/TestHooks.h"

using namespace doqtest;

namespace {

// The codec and the folder are declared before the file and the frame, so they are destroyed after
// them; the file hands out a pointer to this codec.
class DoqReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override { useDoqStrings(); }
  // The provider is set through a global hook, so one left behind would add its correlations to
  // later tests.
  void TearDown() override { Velim::testing::setExternalCorrelationProvider(nullptr); }

  // Writes the file and opens it and its frame 0 as the host does.
  void open(const DoqFileWriter &writer, const std::vector<std::uint8_t> &pixels) {
    // Tests call open() repeatedly in loops. The old frame goes first, then its file, and both
    // before the image is overwritten.
    frame.reset();
    file.reset();
    ASSERT_TRUE(writer.write(folder.file("image.doq"), pixels));
    file.reset(codec.openReadFile(Velim::FileSpecifier::fromUtf8(folder.file("image.doq")), nullptr));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->numFrames(), 1);
    frame.reset(file->openFrame(0));
    ASSERT_NE(frame, nullptr);
  }

  // Gives null when the frame offers no rows, which many tests expect. An iterator that cannot
  // take a region counts as a failure, hence the comparison of the two pointers.
  std::unique_ptr<Velim::SubRegionRowIteratorInterface> iterator() {
    auto *it = frame->createRowIterator();
    auto *region = dynamic_cast<Velim::SubRegionRowIteratorInterface *>(it);
    EXPECT_EQ(it == nullptr, region == nullptr);
    return std::unique_ptr<Velim::SubRegionRowIteratorInterface>(region);
  }

  // Region rows as delivered, each row of bytesPerRow bytes first filled with 0xAB.
  std::vector<std::vector<std::uint8_t>> readAll(Velim::SubRegionRowIteratorInterface &it, bool expectWhole = true) {
    // Reads the region that is set at the time of the call. expectWhole is the result wanted from
    // each readRow(): false for rows the file cannot fill.
    std::vector<std::vector<std::uint8_t>> rows;
    it.beginRows();
    for (int r = 0; r < it.numRows(); ++r) {
      // A new buffer for each row, so bytes of the row before cannot pass for delivered ones. Its
      // size is that of a whole frame row, even for a narrow region.
      Velim::RowBuffer row(it.bytesPerRow());
      row.fill(0xAB);
      EXPECT_EQ(it.readRow(row), expectWhole) << "row " << r;
      rows.emplace_back(row.data(), row.data() + row.numBytes());
      it.nextRow();
    }
    it.endRows();
    return rows;
  }

  TempFolder folder;
  DoqFormatCodec codec;
  // Deleted in host order: frame before file.
  std::unique_ptr<Velim::ReadImageFileInterface> file;
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame;
};

// One header variant and what the frame should say about it. The overrides change the header
// alone; the pixels written still follow kind and layout.
struct ModelCase {
  const char *name;
  PixelKind kind;
  Layout layout;
  const char *organization;            // replaces BAND_ORGANIZATION when not null
  const char *bits;                    // replaces BITS_PER_PIXEL when not null
  std::vector<const char *> contents;  // replaces BAND_CONTENT when not empty
  // All three are 0 when the band records do not describe a layout the reader knows.
  int colorModel, dataModel, bitsPerPixel;
  bool iterator;
};

// BIL and BSQ report the same models as BIP but give no rows. The frame reports 32 bits for RGB,
// since it delivers four bytes a pixel where the file holds three. An unknown layout still opens a
// frame that knows its size.
TEST_F(DoqReadFileTest, PixelLayoutTable) {
  const ModelCase cases[] = {
      {"grey BIP", PixelKind::Grey, Layout::BIP, nullptr, nullptr, {}, 3, 1, 8, true},
      {"grey single file", PixelKind::Grey, Layout::BIP, "\"SINGLE FILE\"", nullptr, {}, 3, 1, 8, true},
      {"grey 16 bits", PixelKind::Grey, Layout::BIP, nullptr, "16", {}, 3, 0, 8, false},
      {"RGB BIP", PixelKind::Rgb, Layout::BIP, nullptr, nullptr, {}, 1, 3, 32, true},
      {"RGB BIL", PixelKind::Rgb, Layout::BIL, nullptr, nullptr, {}, 1, 3, 32, false},
      {"RGB BSQ", PixelKind::Rgb, Layout::BSQ, nullptr, nullptr, {}, 1, 3, 32, false},
      {"red and green only", PixelKind::Rgb, Layout::BIP, nullptr, nullptr, {"RED", "GREEN"}, 0, 0, 0, false},
      {"unknown organisation", PixelKind::Grey, Layout::BIP, "BYROW", nullptr, {}, 0, 0, 0, false},
      {"unknown band content", PixelKind::Grey, Layout::BIP, nullptr, nullptr, {"INFRARED"}, 0, 0, 0, false},
  };
  for (const ModelCase &c : cases) {
    SCOPED_TRACE(c.name);
    DoqFileWriter w = DoqFileWriter::minimal(6, 9, c.kind, c.layout);
    if (c.organization) w.set("BAND_ORGANIZATION", c.organization);
    if (c.bits) w.set("BITS_PER_PIXEL", c.bits);
    if (!c.contents.empty()) {
      // The old records have to go first, because add() appends one record for each band.
      w.remove("BAND_CONTENT");
      for (const char *content : c.contents) w.add("BAND_CONTENT", content);
    }
    open(w, patternPixels(6, 9, c.kind, c.layout));
    EXPECT_EQ(frame->getColorModel(), c.colorModel);
    EXPECT_EQ(frame->getDataModel(), c.dataModel);
    EXPECT_EQ(frame->getBitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(iterator() != nullptr, c.iterator);
    int rows = 0, columns = 0;
    frame->getSize(rows, columns);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(columns, 9);
  }
}

// The row iterators read one byte a sample, uncompressed, rows from the top and each from the left; a
// header that says the pixels are stored otherwise keeps its frame but gives no rows, rather than rows
// that are not the picture.
TEST_F(DoqReadFileTest, HeaderVariantsGiveRowsOrNone) {
  // RGB takes 8, counted by sample, as well as 24, counted by pixel, while grey with 24 gives no
  // rows. An absent COMPRESSION record counts as none, but one without a value does not.
  const struct {
    const char *name;
    PixelKind kind;
    std::vector<std::pair<const char *, const char *>> records;  // keyword and its values; null removes it
    // Whether an iterator is expected. The frame size comes next, and one unusable number makes
    // both 0: "-64 6" gives 0 rows and 0 columns. The record names columns first.
    bool rows;
    int frameRows, frameColumns;
  } cases[] = {
      {"grey, 8 bits", PixelKind::Grey, {{"BITS_PER_PIXEL", "8"}}, true, 6, 9},
      {"grey, 16 bits", PixelKind::Grey, {{"BITS_PER_PIXEL", "16"}}, false, 6, 9},
      {"grey, 12 bits", PixelKind::Grey, {{"BITS_PER_PIXEL", "12"}}, false, 6, 9},
      {"grey, 0 bits", PixelKind::Grey, {{"BITS_PER_PIXEL", "0"}}, false, 6, 9},
      {"grey, 24 bits", PixelKind::Grey, {{"BITS_PER_PIXEL", "24"}}, false, 6, 9},
      {"RGB, 8 bits a sample", PixelKind::Rgb, {{"BITS_PER_PIXEL", "8"}}, true, 6, 9},
      {"RGB, 24 bits a pixel", PixelKind::Rgb, {{"BITS_PER_PIXEL", "24"}}, true, 6, 9},
      {"RGB, 16 bits", PixelKind::Rgb, {{"BITS_PER_PIXEL", "16"}}, false, 6, 9},
      {"RGB, 48 bits", PixelKind::Rgb, {{"BITS_PER_PIXEL", "48"}}, false, 6, 9},
      {"compression NONE", PixelKind::Grey, {{"COMPRESSION", "NONE"}}, true, 6, 9},
      {"compression absent", PixelKind::Grey, {{"COMPRESSION", nullptr}}, true, 6, 9},
      {"compression JPEG", PixelKind::Grey, {{"COMPRESSION", "JPEG 75 1"}}, false, 6, 9},
      {"RGB compression JPEG", PixelKind::Rgb, {{"COMPRESSION", "JPEG"}}, false, 6, 9},
      {"compression without a value", PixelKind::Grey, {{"COMPRESSION", ""}}, false, 6, 9},
      {"rows from the top", PixelKind::Grey, {{"RASTER_ORDER", "LEFT_RIGHT/TOP_BOTTOM"}}, true, 6, 9},
      {"rows from the bottom", PixelKind::Grey, {{"RASTER_ORDER", "LEFT_RIGHT/BOTTOM_TOP"}}, false, 6, 9},
      {"RGB rows from the bottom", PixelKind::Rgb, {{"RASTER_ORDER", "LEFT_RIGHT/BOTTOM_TOP"}}, false, 6, 9},
      {"columns first", PixelKind::Grey, {{"RASTER_ORDER", "TOP_BOTTOM/LEFT_RIGHT"}}, false, 6, 9},
      {"negative columns", PixelKind::Grey, {{"SAMPLES_AND_LINES", "-64 6"}}, false, 0, 0},
      {"negative rows", PixelKind::Grey, {{"SAMPLES_AND_LINES", "9 -6"}}, false, 0, 0},
      {"no columns", PixelKind::Grey, {{"SAMPLES_AND_LINES", "0 6"}}, false, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DoqFileWriter w = DoqFileWriter::minimal(6, 9, c.kind);
    for (const auto &record : c.records) {
      if (record.second)
        w.set(record.first, record.second);
      else
        w.remove(record.first);
    }
    const std::vector<std::uint8_t> pixels = patternPixels(6, 9, c.kind);
    open(w, pixels);
    // Starts at -1, which no case expects, so a getSize() that sets nothing is noticed.
    int rows = -1, columns = -1;
    frame->getSize(rows, columns);
    EXPECT_EQ(rows, c.frameRows);
    EXPECT_EQ(columns, c.frameColumns);
    EXPECT_EQ(frame->getColorModel(), c.kind == PixelKind::Rgb ? 1 : 3) << "the frame keeps its pixel layout";
    auto it = iterator();
    ASSERT_EQ(it != nullptr, c.rows);
    if (!it) continue;
    const int bands = c.kind == PixelKind::Rgb ? 3 : 1;
    const int delivered = c.kind == PixelKind::Rgb ? 4 : 1;
    const auto read = readAll(*it);
    ASSERT_EQ(read.size(), 6u);
    // File and buffer use different strides. For RGB at row 1, column 2, band 1, the file byte is
    // (1 * 9 + 2) * 3 + 1 = 34 and the delivered byte is 2 * 4 + 1 = 9.
    for (int r = 0; r < 6; ++r)
      for (int col = 0; col < 9; ++col)
        for (int b = 0; b < bands; ++b)
          ASSERT_EQ(read[r][col * delivered + b], pixels[(r * 9 + col) * bands + b]) << r << "," << col << "," << b;
  }
}

TEST_F(DoqReadFileTest, FrameConstants) {
  open(DoqFileWriter::minimal(6, 9, PixelKind::Grey), patternPixels(6, 9, PixelKind::Grey));
  EXPECT_TRUE(frame->supportsIteratorKind(0));
  EXPECT_TRUE(frame->supportsIteratorKind(2));
  EXPECT_FALSE(frame->supportsIteratorKind(3));
  EXPECT_EQ(frame->getFrameIndex(), 0);
  EXPECT_EQ(frame->getFrameTypeCode(), 3);
  EXPECT_EQ(frame->getReservedValue(), 0);
  EXPECT_EQ(frame->getReservedPointer(), nullptr);
  EXPECT_FALSE(frame->isReservedSet());
  EXPECT_EQ(file->numFiles(), 1);
  // There is one file, and an index beyond it still gives that file's name.
  EXPECT_EQ(file->getFileSpecifierAt(5).utf8(), folder.file("image.doq"));
  EXPECT_EQ(file->getCodec(), &codec);
  // A frame index other than 0 gives null on either side of the range.
  EXPECT_EQ(std::unique_ptr<Velim::ReadImageFileFrameInterface>(file->openFrame(1)), nullptr);
  EXPECT_EQ(std::unique_ptr<Velim::ReadImageFileFrameInterface>(file->openFrame(-1)), nullptr);
}

TEST_F(DoqReadFileTest, GreyRowsOfARegionComeFromTheirOffsets) {
  // 30 records of 80 bytes make a header of 2400 bytes.
  DoqFileWriter w = DoqFileWriter::minimal(20, 1000, PixelKind::Grey);
  // 8 + 70 + 2 characters make one record of 80 bytes. The 23 of them add 1840 bytes to the 560 of
  // the minimal header.
  const std::string padding = std::string(" PADDING") + std::string(70, ' ') + "*\n";
  for (int i = 0; i < 23; ++i) w.addRaw(padding);
  ASSERT_EQ(w.headerLength(), 2400u);
  open(w, patternPixels(20, 1000, PixelKind::Grey));
  auto it = iterator();
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->bytesPerRow(), 1000);
  // The first byte wanted lies at 2400 + 10 * 1000 + 100 = 12500. The end is inclusive, so columns
  // 100 to 199 are 100 columns.
  it->setRegionStart(10, 100);
  it->setRegionEnd(10, 199);
  EXPECT_EQ(it->numRows(), 1);
  EXPECT_EQ(it->numColumns(), 100);
  const auto rows = readAll(*it);
  ASSERT_EQ(rows.size(), 1u);
  // The region's first column lands at the start of the buffer, not at its place in the whole row.
  for (int c = 0; c < 100; ++c) ASSERT_EQ(rows[0][c], pixelValue(10, 100 + c, 0)) << c;
  EXPECT_EQ(rows[0][100], 0xAB) << "bytes beyond the region are left alone";
}

TEST_F(DoqReadFileTest, WholeGreyAndRgbImages) {
  for (PixelKind kind : {PixelKind::Grey, PixelKind::Rgb}) {
    std::vector<std::uint8_t> pixels = patternPixels(7, 11, kind);
    // Image bytes that look like line ends right after the header keep the rows aligned.
    pixels[0] = 10;
    // A reader that skipped line ends after the CRLF header would swallow these two bytes and
    // shift the samples that follow.
    pixels[1] = 13;
    open(DoqFileWriter::full(7, 11, kind, Layout::BIP, LineEnd::CRLF), pixels);
    auto it = iterator();
    ASSERT_NE(it, nullptr);
    const int bands = kind == PixelKind::Rgb ? 3 : 1;
    const int delivered = kind == PixelKind::Rgb ? 4 : 1;
    const auto rows = readAll(*it);
    ASSERT_EQ(rows.size(), 7u);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 11; ++c) {
        for (int b = 0; b < bands; ++b)
          ASSERT_EQ(rows[r][c * delivered + b], pixels[(r * 11 + c) * bands + b]) << r << "," << c << "," << b;
        if (kind == PixelKind::Rgb) {
          // The fourth byte is not in the file; the iterator sets it to 255.
          ASSERT_EQ(rows[r][c * 4 + 3], 255);
        }
      }
  }
}

// Columns 5 to 7 of 12 land in bytes 0 to 11 of a 48-byte row, four bytes a pixel. Byte 12 is the
// first one past the region and has to stay untouched.
TEST_F(DoqReadFileTest, RgbColumnsFiveToSeven) {
  open(DoqFileWriter::minimal(4, 12, PixelKind::Rgb), patternPixels(4, 12, PixelKind::Rgb));
  auto it = iterator();
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it->bytesPerRow(), 48);
  it->setRegionStart(0, 5);
  it->setRegionEnd(0, 7);
  const auto rows = readAll(*it);
  ASSERT_EQ(rows.size(), 1u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rows[0][4 * k + 0], pixelValue(0, 5 + k, 0));
    EXPECT_EQ(rows[0][4 * k + 1], pixelValue(0, 5 + k, 1));
    EXPECT_EQ(rows[0][4 * k + 2], pixelValue(0, 5 + k, 2));
    EXPECT_EQ(rows[0][4 * k + 3], 255);
  }
  EXPECT_EQ(rows[0][12], 0xAB);
}

// Each coordinate is clamped on its own to rows 0 to 3 and columns 0 to 11. Start and end are not
// swapped or reconciled, so here the start column, 11, ends up past the end column, 0.
TEST_F(DoqReadFileTest, RegionsAreClampedToTheFrame) {
  open(DoqFileWriter::minimal(4, 12, PixelKind::Grey), patternPixels(4, 12, PixelKind::Grey));
  auto it = iterator();
  int row = 0, column = 0;
  it->setRegionStart(-5, 40);
  it->getRegionStart(row, column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 11);
  it->setRegionEnd(99, -3);
  it->getRegionEnd(row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 0);
  it->setFullRegion();
  it->getRegionEnd(row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 11);
  // Twelve columns show that setFullRegion() has reset the start as well, which the clamping above
  // had left at 11.
  EXPECT_EQ(it->numColumns(), 12);
}

// The region grows from 2 columns to 12 while rows are being read, so the file bytes of a row grow
// from 6 to 36. Whatever beginRows() prepared for the narrow region must not limit the read.
TEST_F(DoqReadFileTest, RgbRegionWidenedAfterBeginRows) {
  open(DoqFileWriter::minimal(4, 12, PixelKind::Rgb), patternPixels(4, 12, PixelKind::Rgb));
  auto it = iterator();
  it->setRegionStart(1, 5);
  it->setRegionEnd(1, 6);
  it->beginRows();
  it->setRegionStart(1, 0);
  it->setRegionEnd(1, 11);
  Velim::RowBuffer row(it->bytesPerRow());
  EXPECT_TRUE(it->readRow(row));
  for (int c = 0; c < 12; ++c) ASSERT_EQ(row.data()[4 * c + 2], pixelValue(1, c, 2)) << c;
  it->endRows();
  // Reading needs an open beginRows(); after endRows() it reports failure.
  EXPECT_FALSE(it->readRow(row)) << "no rows after endRows";
}

TEST_F(DoqReadFileTest, EmptyRegionDeliversNothing) {
  for (PixelKind kind : {PixelKind::Grey, PixelKind::Rgb}) {
    open(DoqFileWriter::minimal(4, 12, kind), patternPixels(4, 12, kind));
    auto it = iterator();
    // The end lies before the start. Rows come to 1 - 2 + 1 = 0, and columns, 3 - 8 + 1 = -4, are
    // reported as 0 and not as a negative count.
    it->setRegionStart(2, 8);
    it->setRegionEnd(1, 3);
    EXPECT_EQ(it->numRows(), 0);
    EXPECT_EQ(it->numColumns(), 0);
    EXPECT_TRUE(it->beginRows());
    Velim::RowBuffer row(it->bytesPerRow());
    row.fill(0xAB);
    // The result is left unchecked; what counts is that no byte of the buffer changes.
    it->readRow(row);
    for (int i = 0; i < row.numBytes(); ++i) ASSERT_EQ(row.data()[i], 0xAB);
    it->endRows();
  }
}

TEST_F(DoqReadFileTest, TruncatedLastRowDeliversOnlyWhatTheFileHolds) {
  for (PixelKind kind : {PixelKind::Grey, PixelKind::Rgb}) {
    std::vector<std::uint8_t> pixels = patternPixels(4, 12, kind);
    const int bands = kind == PixelKind::Rgb ? 3 : 1;
    const int delivered = kind == PixelKind::Rgb ? 4 : 1;
    // For grey, 48 - 6 = 42 bytes remain, and the last row starts at 36, so it holds 6. For RGB,
    // 144 - 16 = 128 remain and the row starts at 108: 20 bytes, or 6 pixels and 2 bytes of the
    // next.
    pixels.resize(pixels.size() - 5 * bands - 1);  // 6 whole pixels and part of a seventh remain
    open(DoqFileWriter::minimal(4, 12, kind), pixels);
    auto it = iterator();
    // The end stays at the last row by default, so only row 3, the shortened one, is read.
    it->setRegionStart(3, 0);
    const auto rows = readAll(*it, false);
    ASSERT_EQ(rows.size(), 1u);
    // Comes to 6 for both kinds. The two spare RGB bytes are not delivered, so the buffer is
    // untouched from byte 24 on.
    const int whole = kind == PixelKind::Rgb ? 6 : 7 * bands - 1;
    // Works because the pattern has no 0xAB among these samples.
    for (int i = 0; i < whole * delivered; ++i) ASSERT_NE(rows[0][i], 0xAB) << i;
    for (int i = whole * delivered; i < 12 * delivered; ++i) ASSERT_EQ(rows[0][i], 0xAB) << i;
  }
}

TEST_F(DoqReadFileTest, RowsBeyondTheStreamsReachAreNotRead) {
  // A header that claims far more data than the file holds: row offsets pass 2 GiB.
  open(DoqFileWriter::minimal(100000, 100000, PixelKind::Grey), patternPixels(4, 12, PixelKind::Grey));
  auto it = iterator();
  ASSERT_NE(it, nullptr);
  // Row 50000 starts 5000000000 bytes into the pixels, more than 32 bits can hold. An offset that
  // wrapped round could land on wrong bytes; the read has to fail and leave the buffer alone.
  it->setRegionStart(50000, 0);
  it->setRegionEnd(50000, 15);
  it->beginRows();
  Velim::RowBuffer row(it->bytesPerRow());
  row.fill(0xAB);
  EXPECT_FALSE(it->readRow(row));
  for (int i = 0; i < 16; ++i) ASSERT_EQ(row.data()[i], 0xAB);
}

// A size of zero or less gets no iterator, and neither does a width of 600000000, although the
// frame of 100000 columns above does.
TEST_F(DoqReadFileTest, SizesThatCannotBeDeliveredGetNoIterator) {
  for (const char *size : {"0 4", "4 0", "-12 4", "600000000 4"}) {
    DoqFileWriter w = DoqFileWriter::minimal(4, 12, PixelKind::Grey);
    open(w.set("SAMPLES_AND_LINES", size), patternPixels(4, 12, PixelKind::Grey));
    EXPECT_EQ(iterator(), nullptr) << size;
  }
}

TEST_F(DoqReadFileTest, PropertiesByNameAndIdentifier) {
  open(DoqFileWriter::full(4, 12, PixelKind::Grey), patternPixels(4, 12, PixelKind::Grey));
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(frame->getPropertySet());
  ASSERT_NE(set, nullptr);
  // The sixteen indexed properties and the two correlations.
  EXPECT_EQ(set->numProperties(), 18);

  // Lookup goes by the name in the string table, here the zone's, and gives an object the caller
  // owns. An unknown name or identifier gives null.
  Velim::StringBuffer zoneName = Velim::StringBuffer::fromUtf16(doqString(16157));
  std::unique_ptr<Velim::FormatCodecPropertyInterface> zone(frame->openPropertyByName(zoneName));
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(dynamic_cast<DoqIntProperty &>(*zone).getValue(), 12);
  EXPECT_EQ(std::unique_ptr<Velim::FormatCodecPropertyInterface>(
                frame->openPropertyByName(Velim::StringBuffer::fromUtf16(u"nothing"))),
            nullptr);

  // Of the correlations, the identifier finds the primary one, as its name shows.
  std::unique_ptr<Velim::FormatCodecPropertyInterface> correlation(
      frame->openPropertyById(Velim::PropertyIdCorrelation));
  ASSERT_NE(correlation, nullptr);
  EXPECT_EQ(correlation->getName().utf16(), doqString(16177));
  EXPECT_EQ(std::unique_ptr<Velim::FormatCodecPropertyInterface>(frame->openPropertyById(12345)), nullptr);
}

TEST_F(DoqReadFileTest, HostCorrelationsAreSizedAndFollowTheOwnProperties) {
  // The host offers three correlations: an external one, one not marked valid and one that is. The
  // second is dropped, which leaves two in the order they were added.
  Velim::testing::setExternalCorrelationProvider(
      [](const Velim::FileSpecifier &, Velim::FormatCodecPropertySetIterator &set) {
        Velim::FormatCodecExternalCorrelation external;
        external.getSource().setPlacement(1000.0, 2000.0, 2.0, 2.0);
        set.appendProperty(external);
        Velim::FormatCodecCorrelation invalid;
        set.appendProperty(invalid);
        Velim::FormatCodecCorrelation valid;
        valid.setValid(true);
        // A mark by which the surviving correlation is recognised below.
        valid.setRotation(0.5);
        set.appendProperty(valid);
      });
  open(DoqFileWriter::minimal(4, 12, PixelKind::Grey), patternPixels(4, 12, PixelKind::Grey));
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(frame->getPropertySet());
  ASSERT_EQ(set->numProperties(), 2) << "a minimal header has no own properties; the valid host ones follow";
  set->start();
  auto *external = dynamic_cast<Velim::FormatCodecExternalCorrelation *>(set->openProperty());
  ASSERT_NE(external, nullptr);
  // The provider gave no size; the frame fills in its own 4 rows and 12 columns and applies it
  // once.
  EXPECT_EQ(external->getSource().getRows(), 4);
  EXPECT_EQ(external->getSource().getColumns(), 12);
  EXPECT_EQ(external->getSource().getApplyCount(), 1);
  // As with the file's own correlations, the height comes off the Y placement: 2000 - 4 * 2 =
  // 1992.
  EXPECT_DOUBLE_EQ(external->getInsertionPoint().getY(), 2000.0 - 4 * 2.0);
  set->step();
  EXPECT_DOUBLE_EQ(dynamic_cast<Velim::FormatCodecCorrelation &>(*set->openProperty()).getRotation(), 0.5);
}

// A header without RASTER_ORDER is not recognised, while one with an unusual order keeps its
// frame. The file object still exists and counts one frame; the failure shows when that frame is
// opened. The fixture's open() cannot be used, as it insists on a frame.
TEST_F(DoqReadFileTest, UnrecognisedFileOpensWithoutFrames) {
  DoqFileWriter w = DoqFileWriter::minimal(4, 12, PixelKind::Grey);
  ASSERT_TRUE(w.remove("RASTER_ORDER").write(folder.file("image.doq"), patternPixels(4, 12, PixelKind::Grey)));
  std::unique_ptr<Velim::ReadImageFileInterface> f(
      codec.openReadFile(Velim::FileSpecifier::fromUtf8(folder.file("image.doq"))));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numFrames(), 1);
  EXPECT_EQ(std::unique_ptr<Velim::ReadImageFileFrameInterface>(f->openFrame(0)), nullptr);
}

// The file on disk is a good one; the flag on its specifier alone brings the count to 0, where the
// unrecognised file still counts 1.
TEST_F(DoqReadFileTest, UnavailableFileHasNoFrames) {
  ASSERT_TRUE(DoqFileWriter::minimal(4, 12, PixelKind::Grey)
                  .write(folder.file("image.doq"), patternPixels(4, 12, PixelKind::Grey)));
  Velim::FileSpecifier spec = Velim::FileSpecifier::fromUtf8(folder.file("image.doq"));
  spec.setUnavailable(true);
  std::unique_ptr<Velim::ReadImageFileInterface> f(codec.openReadFile(spec));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numFrames(), 0);
  EXPECT_EQ(std::unique_ptr<Velim::ReadImageFileFrameInterface>(f->openFrame(0)), nullptr);
}

}  // namespace
