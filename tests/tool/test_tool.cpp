/*
 * Tests of the row reader, the PNM writer, the output file and the property report, run without a
 * real codec. A fake frame hands out fake iterators whose pixels are computed from their position,
 * so the values that reach the collecting sink show which rows and columns were asked for. The
 * iterators write their calls to a log that the frame holds, which shows the order of use and the
 * deletion at the end. The output file tests fork a child that writes and is ended by a signal,
 * and the parent then looks at what is left in the folder.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "PnmWriter.h"
#include "PropertyReport.h"
#include "RowReader.h"
#include "TempFolder.h"
#include "velimcore/velimcore.h"
#include "win32layer.h"

using namespace Velim;

namespace {

// A frame whose pixel at (row, column) of the full image is row * 16 + column (one byte), delivered
// through a sub-sampling iterator that takes every n-th pixel for a reduction by n.
class FakeIterator : public SubSamplingRowIteratorInterface {
 public:
  // The failing row fails as after an allocation that failed and was recovered from (errno ENOMEM),
  // and, with a last error told, as the plug-ins tell why (memory that ran out, a fault of theirs).
  FakeIterator(int rows, int columns, std::vector<std::string> &log, int failingRow = -1, DWORD told = ERROR_SUCCESS)
      : rows_(rows), columns_(columns), failingRow_(failingRow), told_(told), log_(log) {
    // Needed here because the region fields start as 0: without it the inclusive ends would make a
    // region of one pixel instead of the whole frame.
    setFullRegion();
  }
  // The entry is written while the iterator is destroyed, so the log must outlive it; it does, as
  // a member of the frame that made the iterator.
  ~FakeIterator() override { log_.push_back("delete iterator"); }
  int bytesPerRow() override { return columns_; }
  bool readRow(RowBuffer &row) override {
    // Counted in delivered rows from the start of the region, not in rows of the image. The
    // default of -1 matches no row, since beginRows starts the count at 0.
    if (current_ == failingRow_) {
      errno = ENOMEM;
      // The last error is left alone unless a cause was given, so a test can have errno say ENOMEM
      // while the plug-in itself names nothing.
      if (told_ != ERROR_SUCCESS) SetLastError(told_);
      return false;
    }
    for (int c = 0; c < numColumns(); ++c)
      row.data()[c] = static_cast<unsigned char>((r0_ + current_ * step_) * 16 + c0_ + c * step_);
    return true;
  }
  bool nextRow() override {
    ++current_;
    return true;
  }
  // A wanted size takes precedence over the region. Without one, the ends are inclusive, hence the
  // + 1: rows 1 to 2 are 2 rows.
  int numRows() override { return wanted_.rows ? wanted_.rows : r1_ - r0_ + 1; }
  int numColumns() override { return wanted_.columns ? wanted_.columns : c1_ - c0_ + 1; }
  bool beginRows() override {
    log_.push_back("beginRows");
    current_ = 0;
    // The step is worked out from the rows alone and then used for the columns too, so a test must
    // ask for the same reduction both ways: 4 rows to 2 and 6 columns to 3 both give 2.
    step_ = wanted_.rows ? (r1_ - r0_ + 1) / wanted_.rows : 1;
    // A region that starts below the last row cannot begin.
    return r0_ < rows_;
  }
  void endRows() override { log_.push_back("endRows"); }
  void setFullRegion() override {
    r0_ = c0_ = 0;
    r1_ = rows_ - 1;
    c1_ = columns_ - 1;
  }
  void setRegionStart(int row, int column) override {
    r0_ = row;
    c0_ = column;
  }
  void getRegionStart(int &row, int &column) override {
    row = r0_;
    column = c0_;
  }
  void setRegionEnd(int row, int column) override {
    r1_ = row;
    c1_ = column;
  }
  void getRegionEnd(int &row, int &column) override {
    row = r1_;
    column = c1_;
  }
  void setSubSampledSize(Size wanted) override { wanted_ = wanted; }
  // A size of zero rows and columns stands for no sub-sampling; numRows, numColumns and beginRows
  // all test for it.
  void clearSubSampling() override { wanted_ = Size{0, 0}; }
  int bytesPerSubSampledRow() override { return numColumns(); }

 private:
  int rows_, columns_, failingRow_;
  DWORD told_;
  int r0_ = 0, c0_ = 0, r1_ = 0, c1_ = 0, current_ = 0, step_ = 1;
  Size wanted_{0, 0};
  std::vector<std::string> &log_;
};

// A grey frame of 4 rows and 6 columns whose bit depth and iterator kinds are chosen by the test,
// so that one reading can be accepted and another refused. The log, the failing row and the error
// to tell are public: a test sets the last two before a read, and they go to the iterator made
// next.
class FakeFrame : public ReadImageFileFrameInterface {
 public:
  FakeFrame(int bits, std::vector<int> kinds) : bits_(bits), kinds_(std::move(kinds)) {}
  bool supportsIteratorKind(int kind) override {
    for (int k : kinds_)
      if (k == kind) return true;
    return false;
  }
  int getFrameIndex() override { return 0; }
  void getSize(int &rows, int &columns) override {
    rows = 4;
    columns = 6;
  }
  int getColorModel() override { return ColorModelGrey; }
  int getDataModel() override { return DataModelByte; }
  int getBitsPerPixel() override { return bits_; }
  int getFrameTypeCode() override { return 3; }
  int getReservedValue() override { return 0; }
  int getReservedCount() override { return 0; }
  void *getReservedPointer() override { return nullptr; }
  void resetReserved() override {}
  // The caller owns the iterator and must delete it; the "delete iterator" entry in the log proves
  // that it did.
  RowIteratorInterface *createRowIterator() override { return new FakeIterator(4, 6, log, failingRow, told); }
  bool isReservedSet() override { return false; }
  FormatCodecPropertySetIterator *getPropertySet() override { return new FormatCodecPropertySetIterator(); }
  FormatCodecPropertyInterface *openPropertyByName(const StringBuffer &) override { return nullptr; }
  FormatCodecPropertyInterface *openPropertyById(int) override { return nullptr; }
  std::vector<std::string> log;
  int failingRow = -1;
  DWORD told = ERROR_SUCCESS;

 private:
  int bits_;
  std::vector<int> kinds_;
};

// Keeps the pixels of all rows in one list. Since begin does not empty the list, a sink used for
// several reads gathers the rows of all of them.
class CollectingSink : public RowSink {
 public:
  bool begin(int r, int c, PixelLayout) override {
    rows = r;
    columns = c;
    return true;
  }
  bool row(const unsigned char *pixels) override {
    // Takes one byte for a pixel, which holds for the 8-bit grey frames used here; a wider layout
    // would need the bytes of a pixel counted in.
    values.insert(values.end(), pixels, pixels + columns);
    return true;
  }
  int rows = 0, columns = 0;
  std::vector<int> values;
};

TEST(RowReader, ReadsARegionInclusiveRowFirst) {
  FakeFrame frame(8, {0, 2});
  RowRequest request;
  request.region = true;
  request.firstRow = 1;
  request.firstColumn = 2;
  request.lastRow = 2;
  request.lastColumn = 4;
  CollectingSink sink;
  std::string error;
  ASSERT_TRUE(readRows(frame, request, sink, error)) << error;
  EXPECT_EQ(sink.rows, 2);
  EXPECT_EQ(sink.columns, 3);
  // Row 1 gives 1 * 16 + 2 = 18 up to 20, and row 2 gives 2 * 16 + 2 = 34 up to 36. Rows and
  // columns taken the wrong way round would give other values.
  EXPECT_EQ(sink.values, (std::vector<int>{18, 19, 20, 34, 35, 36}));
  // The rows must be ended before the iterator is deleted, and each happens once.
  EXPECT_EQ(frame.log, (std::vector<std::string>{"beginRows", "endRows", "delete iterator"}));
}

TEST(RowReader, AsksForTheWantedSubSampledSizeRowsFirst) {
  FakeFrame frame(8, {0, 2, 3});
  RowRequest request;
  request.subsample = true;
  request.rows = 2;
  request.columns = 3;
  CollectingSink sink;
  std::string error;
  ASSERT_TRUE(readRows(frame, request, sink, error)) << error;
  EXPECT_EQ(sink.rows, 2);
  EXPECT_EQ(sink.columns, 3);
  // With a step of 2, rows 0 and 2 and columns 0, 2 and 4 are taken: 0, 2, 4, then 32 + 0, 32 + 2,
  // 32 + 4.
  EXPECT_EQ(sink.values, (std::vector<int>{0, 2, 4, 32, 34, 36}));
}

TEST(RowReader, RefusesWhatTheFrameCannotDo) {
  std::string error;
  CollectingSink sink;
  RowRequest subsample;
  subsample.subsample = true;
  subsample.rows = subsample.columns = 1;
  // The same kinds as in the region test, without the 3 that the sub-sampling test adds, so a
  // request for a smaller size must be refused.
  FakeFrame regionOnly(8, {0, 2});
  EXPECT_FALSE(readRows(regionOnly, subsample, sink, error));
  FakeFrame wide(64, {0, 2, 3});
  EXPECT_FALSE(readRows(wide, RowRequest(), sink, error));
  RowRequest outside;
  outside.region = true;
  outside.firstRow = 9;
  outside.lastRow = 9;
  FakeFrame frame(8, {0, 2});
  EXPECT_FALSE(readRows(frame, outside, sink, error));
  // Still 0 after three refusals with the same sink: a refused read must not have begun the
  // output.
  EXPECT_EQ(sink.rows, 0);
  EXPECT_EQ(
      error,
      "--region 9,0,9,0 lies outside the frame: the frame has 4 rows and 6 columns (rows 0 to 3, columns 0 to 5)");

  // A row the codec cannot deliver ends the read: the output is not whole.
  FakeFrame failing(8, {0});
  failing.failingRow = 2;
  EXPECT_FALSE(readRows(failing, RowRequest(), sink, error));
  EXPECT_EQ(error, "row 2 of 4 cannot be read");
  // Rows 0 and 1 of 6 pixels came through before row 2 failed. This is checked before the reads
  // below, which add their own rows to the same sink.
  EXPECT_EQ(sink.values.size(), 2u * 6);
  // Memory is said only where the plug-in tells it ran out, never from what an allocator left in errno;
  // a fault that the plug-in tells is said as its own, never as memory.
  failing.told = ERROR_NOT_ENOUGH_MEMORY;
  EXPECT_FALSE(readRows(failing, RowRequest(), sink, error));
  EXPECT_EQ(error, "row 2 of 4 cannot be read: out of memory");
  failing.told = ERROR_INTERNAL_ERROR;
  EXPECT_FALSE(readRows(failing, RowRequest(), sink, error));
  EXPECT_EQ(error, "row 2 of 4 cannot be read: a fault inside the codec");
}

// The whole file, byte for byte. A file that cannot be opened reads as an empty string, so a
// comparison with expected content fails rather than crashes.
std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PnmWriter, WritesGrey16BigEndianAndRgbWithoutTheFourthByte) {
  std::string path = ::testing::TempDir() + "velim-tool.pnm";
  {
    OutputFile out(path);
    ASSERT_TRUE(out.open()) << out.error();
    PnmWriter writer(out);
    // One row of two columns: begin takes rows first, while the header written has the width
    // first, "2 1".
    ASSERT_TRUE(writer.begin(1, 2, PixelLayout::Grey16));
    const uint16_t samples[] = {0x0102, 0xA0B0};
    ASSERT_TRUE(writer.row(reinterpret_cast<const unsigned char *>(samples)));
    ASSERT_TRUE(out.commit()) << out.error();
  }
  // The length is 13 bytes of header and two samples of 2 bytes. The samples are given in the
  // machine's own byte order and must come out with the high byte first.
  EXPECT_EQ(fileBytes(path), std::string("P5\n2 1\n65535\n\x01\x02\xA0\xB0", 17));
  {
    OutputFile out(path);
    ASSERT_TRUE(out.open()) << out.error();
    PnmWriter writer(out);
    ASSERT_TRUE(writer.begin(1, 2, PixelLayout::RGBX));
    const unsigned char pixels[] = {1, 2, 3, 255, 4, 5, 6, 255};
    ASSERT_TRUE(writer.row(pixels));
    ASSERT_TRUE(out.commit()) << out.error();
  }
  // Also 17 bytes: 11 of header and two pixels of 3, the 255 after each pixel left out. The second
  // image has taken the place of the first under the same name.
  EXPECT_EQ(fileBytes(path), std::string("P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06", 17));
  std::remove(path.c_str());
}

// A signal that ends the tool while it writes removes the temporary file, and leaves an earlier file
// of that name as it was; once the file is committed, a signal takes nothing away.
TEST(OutputFile, ASignalThatEndsTheProcessLeavesNoTemporaryFile) {
  const struct {
    int signal;
    bool committed;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.committed ? ", committed" : ""));
    TempFolder folder;
    const std::string path = folder.file("out.pgm");
    std::ofstream(path) << "earlier";
    const std::string image = "P5\n1 1\n255\n\x80";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      OutputFile out(path);
      const bool written = out.open() && out.write(image.data(), image.size()) && (!c.committed || out.commit());
      // The signal ends the child here, so the destructor of the output file does not run: what
      // cleans up must be done on the signal itself.
      if (written) raise(c.signal);
      // Reached when writing failed, or when the signal did not end the process; either way the
      // parent sees an exit instead of a signal. _exit keeps the child from going on into the
      // parent's tests.
      _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
      names.push_back(entry.path().filename().string());
    // A temporary file left beside the output would show as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"out.pgm"});
    EXPECT_EQ(fileBytes(path), c.committed ? image : std::string("earlier"));
  }
}

// A file of two names is written over in place once the image is whole: a signal that comes while it
// is written over waits until the file holds the whole image, and then ends the process.
TEST(OutputFile, ASignalDuringAnInPlaceWriteWaitsUntilTheFileIsWhole) {
  TempFolder folder;
  const std::string path = folder.file("out.pgm");
  std::ofstream(path) << "earlier";
  // The second name is what makes the output be written over in place: a rename would leave the
  // link with the old content.
  std::filesystem::create_hard_link(path, folder.file("link.pgm"));
  // Long enough a write over the file for the signal to come during it.
  std::string image = "P5\n8192 8192\n255\n";
  image.resize(image.size() + 8192 * 8192, '\x80');
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    OutputFile out(path);
    if (!out.open() || !out.write(image.data(), image.size()) || !out.commit()) _exit(1);
    // Keeps the child alive if the write is done before the signal comes, so that the signal ends
    // it in both cases.
    pause();
    _exit(0);
  }
  // Once the file begins with the new image, it is being written over; a minute at most is waited for it.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  char first = 'e';
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The first byte turns from the 'e' of "earlier" into the 'P' of the image when the writing over
  // starts. The loop also stops if the child ends early, so a failed child does not cost the full
  // minute.
  while (first == 'e' && pread(file, &first, 1, 0) == 1 && waitpid(child, &status, WNOHANG) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
  }
  close(file);
  kill(child, SIGTERM);
  EXPECT_EQ(first, 'P') << "the file was never written over in place";
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // Compared inside EXPECT_TRUE so that a failure prints a size and not 64 MiB of pixels.
  EXPECT_TRUE(fileBytes(path) == image) << fileBytes(path).size() << " bytes";
  EXPECT_TRUE(fileBytes(folder.file("link.pgm")) == image);
}

// Supplies the clone that the interface leaves open, so that a set can be made in a test.
class Group : public FormatCodecInclusivePropertySetInterface {
 public:
  FormatCodecPropertyInterface *clone() const override { return new Group(*this); }
};

TEST(PropertyReport, DescribesValuesByTheirHostClass) {
  Group group;
  group.setName(StringBuffer::fromUtf8("group"));
  FormatCodecDateProperty date(2000, 7, 29);
  group.appendProperty(date);
  group.appendProperty(FormatCodecPointProperty(1.5, -2));
  auto described = describeProperty(group);
  EXPECT_EQ(described["type"], "inclusiveSet");
  EXPECT_EQ(described["name"], "group");
  ASSERT_EQ(described["value"].size(), 2u);
  // The members of a set are described in turn, in the order they were appended, each with a type
  // and value of its own.
  EXPECT_EQ(described["value"][0]["value"]["month"], 7);
  EXPECT_EQ(described["value"][1]["type"], "point");

  FormatCodecCorrelation correlation;
  correlation.setValid(true);
  correlation.setHorizontalEPSG(26912);
  auto placed = describeProperty(correlation);
  EXPECT_EQ(placed["type"], "correlation");
  EXPECT_EQ(placed["identifier"], 7);
  EXPECT_EQ(placed["value"]["epsg"], 26912);
  // Only the EPSG code was set, and a part that was not set must be left out of the description
  // rather than shown empty.
  EXPECT_FALSE(placed["value"].contains("coordinateSystem"));
}

}  // namespace
