/*
 * Tests the reading of DOQ headers from the bottom up. Raw bytes are first framed into records, a
 * record is classified by its keyword, and its value is parsed as a number, date, angle or text.
 * The later tests write whole files and let DoqHeaderReader walk them through a LumenoStreamIo,
 * either with scan, which checks the required keywords and finds where the image data starts, or
 * with queries for single or repeated keywords. Damaged headers must fail and must also end in
 * bounded time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>
#include <string>

#include "DoqFileWriter.h"
#include "DoqHeaderReader.h"
#include "DoqRecord.h"
#include "DoqRecordValues.h"
#include "LumenoStreamIo.h"
#include "TempFolder.h"

using namespace doqtest;

namespace {

// Only lengthens: bytes already longer than `size` are kept whole. The default of 120 is more than
// the 100 bytes that framing gets to see.
std::string padded(std::string bytes, std::size_t size = 120, char fill = 'A') {
  bytes.resize(std::max(bytes.size(), size), fill);
  return bytes;
}

// A 78-character record text followed by `after`.
std::string record78(const std::string &text, const std::string &after) {
  std::string r = text;
  r.resize(78, ' ');
  return r + after;
}

// `textLength` counts the closing star. `advance` passes the whole run of line ends after it,
// `oneLineEnd` only the first, with CR LF counted as one.
struct FrameCase {
  const char *name;
  std::string bytes;
  bool ok;
  int textLength;
  int advance;
  int oneLineEnd;
};

TEST(DoqRecordFraming, Table) {
  // With the star at offset 78 the text is 79 long; LF makes both offsets 80 and CR LF 81. Four
  // bytes of line ends give an advance of 83, while oneLineEnd stays 80. A continuation may end
  // early: 40 characters and a star make 41, and the LF makes 42. Line ends up to the window's
  // edge stop the advance at 100, and a window of 99 bytes is refused even though its record is
  // complete.
  const FrameCase cases[] = {
      {"LF", padded(record78("BITS_PER_PIXEL 8", "*\nNEXT")), true, 79, 80, 80},
      {"CR LF", padded(record78("BITS_PER_PIXEL 8", "*\r\nNEXT")), true, 79, 81, 81},
      {"CR only", padded(record78("BITS_PER_PIXEL 8", "*\rNEXT")), true, 79, 80, 80},
      {"run of line ends", padded(record78("BITS_PER_PIXEL 8", "*\n\n\r\nNEXT")), true, 79, 83, 80},
      {"star then letter", padded(record78("BITS_PER_PIXEL 8", "*XNEXT")), false, 0, 0, 0},
      {"continuation ending early", padded(std::string(" MORE TEXT") + std::string(30, ' ') + "*\nNEXT"), true, 41, 42,
       42},
      {"continuation without star", padded(" MORE TEXT WITHOUT END", 120, ' ') + "", true, 1, 2, 2},
      {"no record", padded(record78("BITS_PER_PIXEL 8", "  NEXT")), false, 0, 0, 0},
      {"line ends fill the window", padded(record78("BITS_PER_PIXEL 8", "*\n"), 120, '\n'), true, 79, 100, 80},
      {"99 bytes", record78("BITS_PER_PIXEL 8", "*\n") + std::string(19, 'A'), false, 0, 0, 0},
  };
  for (const FrameCase &c : cases) {
    SCOPED_TRACE(c.name);
    DoqRecord r;
    // Never more than 100 bytes are offered, the window size these results rest on.
    const bool ok = frameDoqRecord(reinterpret_cast<const unsigned char *>(c.bytes.data()),
                                   static_cast<int>(std::min<std::size_t>(c.bytes.size(), 100)), r);
    EXPECT_EQ(ok, c.ok);
    // Checked before failed cases are skipped, since a failed framing must leave an empty text.
    EXPECT_EQ(static_cast<int>(std::strlen(r.text)), c.textLength);
    if (!c.ok) continue;
    EXPECT_EQ(std::string(r.text), c.bytes.substr(0, c.textLength));
    EXPECT_EQ(r.advance, c.advance);
    EXPECT_EQ(r.oneLineEnd, c.oneLineEnd);
  }
}

// Keywords match from the first character and in upper case only, so XY_ORIGIN is not found inside
// SECONDARY_XY_ORIGIN. A leading blank marks a continuation, and an empty text matches nothing.
TEST(DoqRecordClassify, Table) {
  const struct {
    const char *text;
    int id;
  } cases[] = {
      {"XY_ORIGIN 1 2", DOQ_XY_ORIGIN},
      {"SECONDARY_XY_ORIGIN 1 2", DOQ_SECONDARY_XY_ORIGIN},
      {"STATE UT", DOQ_STATE},
      {"STANDARD_VERSION 1 0", DOQ_STANDARD_VERSION},
      {" CONTINUED", DOQ_CONTINUATION},
      {"xy_origin 1 2", DOQ_UNMATCHED},
      {"UNKNOWN_KEYWORD 1", DOQ_UNMATCHED},
      {"", DOQ_UNMATCHED},
  };
  for (const auto &c : cases) EXPECT_EQ(DoqHeaderReader::classify(c.text), c.id) << c.text;
  // No keyword is shadowed by an earlier one that is its prefix.
  for (const DoqKeyword &k : kDoqKeywords) EXPECT_EQ(DoqHeaderReader::classify(k.text), k.id) << k.text;
}

TEST(DoqRecordValues, Numbers) {
  int i = -1, j = -1;
  EXPECT_TRUE(parseDoqInteger("BITS_PER_PIXEL 8      *", i));
  EXPECT_EQ(i, 8);
  EXPECT_FALSE(parseDoqInteger("BITS_PER_PIXEL EIGHT *", i));
  // 99999999999 does not fit a 32-bit int and is refused, not wrapped or clamped.
  EXPECT_FALSE(parseDoqInteger("COORDINATE_ZONE 99999999999 *", i));
  EXPECT_FALSE(parseDoqInteger("BITS_PER_PIXEL", i));
  EXPECT_EQ(i, 8) << "a failed parse leaves the output alone";

  EXPECT_TRUE(parseDoqIntegerPair("SAMPLES_AND_LINES 640 480 *", i, j));
  EXPECT_EQ(i, 640);
  EXPECT_EQ(j, 480);
  EXPECT_FALSE(parseDoqIntegerPair("SAMPLES_AND_LINES 640 *", i, j));
  // The two numbers must be separated by blanks; the x after 640 ends the parse.
  EXPECT_FALSE(parseDoqIntegerPair("SAMPLES_AND_LINES 640x480 *", i, j));

  double x = 0, y = 0;
  EXPECT_TRUE(parseDoqReal("RMSE_XY 1.25 *", x));
  EXPECT_DOUBLE_EQ(x, 1.25);
  EXPECT_TRUE(parseDoqXY("XY_ORIGIN 435000.5 4440000.25   *", x, y));
  EXPECT_DOUBLE_EQ(x, 435000.5);
  EXPECT_DOUBLE_EQ(y, 4440000.25);
  EXPECT_FALSE(parseDoqXY("XY_ORIGIN 435000.5 *", x, y));

  DoqDate d;
  EXPECT_TRUE(parseDoqDate("PRODUCTION_DATE 1998 6 15 *", d));
  EXPECT_EQ(d.year, 1998);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.day, 15);
  // Every part is required: a date without its day fails, as does an angle without its seconds.
  EXPECT_FALSE(parseDoqDate("PRODUCTION_DATE 1998 6 *", d));

  DoqLatLong ll;
  EXPECT_TRUE(parseDoqLatLong("WEST_LONGITUDE -112 30 7.5 *", ll));
  // The sign belongs to the degrees alone; minutes are unsigned and seconds may have a fraction.
  EXPECT_EQ(ll.degrees, -112);
  EXPECT_EQ(ll.minutes, 30u);
  EXPECT_DOUBLE_EQ(ll.seconds, 7.5);
  EXPECT_FALSE(parseDoqLatLong("WEST_LONGITUDE -112 30 *", ll));
}

// A quoted value runs to the closing quote, or without one up to the star, trailing blanks
// included. An unquoted value ends at the first blank or star, so SPRING VALLEY WEST without
// quotes gives SPRING. An empty value fails, quoted or not.
TEST(DoqRecordValues, Texts) {
  const struct {
    const char *record;
    bool ok;
    const char *value;
  } cases[] = {
      {"QUADRANGLE_NAME \"SPRING VALLEY WEST\"        *", true, "SPRING VALLEY WEST"},
      {"QUADRANGLE_NAME SPRING VALLEY WEST        *", true, "SPRING"},
      {"QUADRANGLE_NAME    NE   *", true, "NE"},
      {"QUADRANT                      *", false, ""},
      {"QUADRANT \"\"                   *", false, ""},
      {"AGENCY USGS*", true, "USGS"},
      {"AGENCY \"OPEN QUOTE TO THE END     *", true, "OPEN QUOTE TO THE END     "},
      {"AGENCY", false, ""},
  };
  for (const auto &c : cases) {
    std::string v = "untouched";
    EXPECT_EQ(parseDoqText(c.record, v), c.ok) << c.record;
    // The output is compared only on success; nothing is promised here about it after a failure.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.record;
    }
  }
}

// A DOQ file written to a fresh folder, read through the codecs' stream.
class DoqHeaderFile : public ::testing::Test {
 protected:
  void open(const DoqFileWriter &writer, const std::vector<std::uint8_t> &pixels) {
    ASSERT_TRUE(writer.write(folder.file("image.doq"), pixels));
    stream = std::make_unique<LumenoStreamIo>(Velim::FileSpecifier::fromUtf8(folder.file("image.doq")));
    // The reader gets a bare pointer and does not own the stream, so the stream must exist first
    // and stay alive while the reader is used.
    reader = std::make_unique<DoqHeaderReader>(stream.get());
  }
  void openFull() { open(DoqFileWriter::full(8, 10, PixelKind::Grey), patternPixels(8, 10, PixelKind::Grey)); }

  TempFolder folder;
  // Declared before the reader so that it is destroyed after it.
  std::unique_ptr<LumenoStreamIo> stream;
  std::unique_ptr<DoqHeaderReader> reader;
};

TEST_F(DoqHeaderFile, ScanFindsTheImageDataAfterTheEndRecord) {
  for (LineEnd lineEnd : {LineEnd::LF, LineEnd::CRLF}) {
    const DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey, Layout::BIP, lineEnd);
    open(w, patternPixels(8, 10, PixelKind::Grey));
    // The length is 0 until a scan has passed the END record.
    EXPECT_EQ(reader->getHeaderLength(), 0u);
    EXPECT_TRUE(reader->scan());
    EXPECT_EQ(reader->getHeaderLength(), w.headerLength());
  }
}

// Removes one required record at a time from a header that is otherwise complete.
TEST_F(DoqHeaderFile, ScanNeedsEveryRequiredKeyword) {
  for (const char *keyword :
       {"BEGIN_USGS_DOQ_HEADER", "RASTER_ORDER", "BITS_PER_PIXEL", "SAMPLES_AND_LINES", "END_USGS_HEADER"}) {
    DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
    open(w.remove(keyword), patternPixels(8, 10, PixelKind::Grey));
    EXPECT_FALSE(reader->scan()) << keyword;
    // The END record sets the header length whether or not the header is complete.
    EXPECT_EQ(reader->getHeaderLength(), std::string(keyword) == "END_USGS_HEADER" ? 0u : w.headerLength()) << keyword;
  }
}

TEST_F(DoqHeaderFile, ImageBytesThatLookLikeLineEndsStayImageData) {
  DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
  std::vector<std::uint8_t> pixels = patternPixels(8, 10, PixelKind::Grey);
  // LF, CR, LF directly after the END record. The header ends after that record's own line end;
  // passing the whole run, as `advance` does, would take these three pixels for header.
  pixels[0] = 10;
  pixels[1] = 13;
  pixels[2] = 10;
  open(w, pixels);
  ASSERT_TRUE(reader->scan());
  EXPECT_EQ(reader->getHeaderLength(), w.headerLength());
}

TEST_F(DoqHeaderFile, ScanNeedsAHundredBytesFromTheEndRecord) {
  // The END record takes 80 bytes with its star and LF, so 19 pixels leave 99 bytes from its
  // start, one short of the framing window.
  const DoqFileWriter w = DoqFileWriter::minimal(1, 19, PixelKind::Grey);
  open(w, patternPixels(1, 19, PixelKind::Grey));
  EXPECT_FALSE(reader->scan());
  // The same header with one more pixel byte reaches 100, which is enough for the record to be
  // framed.
  open(w, patternPixels(1, 20, PixelKind::Grey));
  EXPECT_TRUE(reader->scan());
}

// Runs `work` on another thread; a run that does not end in time fails the program at once, since a
// looping reader cannot be stopped from outside.
template <class Work>
void endsWithin(std::chrono::seconds limit, Work work) {
  // Needs the async policy: a deferred task would run only in get, and the wait could not time it.
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(limit) != std::future_status::ready) {
    std::cerr << "the header reader did not end within " << limit.count() << " s\n";
    // Returning or throwing would destroy the future, which waits for its thread and so would hang
    // on a looping reader.
    std::_Exit(1);
  }
  // Rethrows in the test whatever the work threw.
  done.get();
}

TEST_F(DoqHeaderFile, LongRunsOfLineEndsEndTheWalk) {
  DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
  // A run of 30 line ends must neither hold the walk in place nor pass for a header. Both scan and
  // a single-value query are timed, as each walks the records.
  w.addRaw(std::string(30, '\n'));
  open(w, patternPixels(8, 10, PixelKind::Grey));
  endsWithin(std::chrono::seconds(20), [&] {
    EXPECT_FALSE(reader->scan());
    int bits = 0;
    EXPECT_FALSE(reader->getCoordinateZone(bits));
  });
}

TEST_F(DoqHeaderFile, EndlessContinuationsAreNotAHeader) {
  DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
  w.remove("END_USGS_HEADER");
  std::string continuations;
  // A full record of 80 bytes: 10 characters, 68 blanks, the star and LF.
  const std::string one = std::string(" CONTINUED") + std::string(68, ' ') + "*\n";
  // Goes past kMaxRecords, the reader's limit on the records it walks.
  for (int i = 0; i < DoqHeaderReader::kMaxRecords + 10; ++i) continuations += one;
  w.addRaw(continuations);
  // The END record is there, beyond the limit, so the scan fails because of the number of records
  // and not for a missing keyword.
  w.add("END_USGS_HEADER");
  open(w, patternPixels(8, 10, PixelKind::Grey));
  endsWithin(std::chrono::seconds(60), [&] { EXPECT_FALSE(reader->scan()); });
}

TEST_F(DoqHeaderFile, SingleValueQueries) {
  openFull();
  int rows = 0, columns = 0, i = 0, j = 0;
  EXPECT_TRUE(reader->getSamplesAndLines(rows, columns));
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(columns, 10);
  EXPECT_TRUE(reader->getBitsPerPixel(i));
  EXPECT_EQ(i, 8);
  EXPECT_TRUE(reader->getCoordinateZone(i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(reader->getStandardVersion(i, j));
  EXPECT_EQ(i, 1996);
  EXPECT_EQ(j, 12);

  double x = 0, y = 0;
  EXPECT_TRUE(reader->getHorizontalResolution(x));
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_TRUE(reader->getRmseXY(x));
  EXPECT_DOUBLE_EQ(x, 1.25);
  EXPECT_TRUE(reader->getXYOrigin(x, y));
  EXPECT_DOUBLE_EQ(x, 435000.0);
  EXPECT_DOUBLE_EQ(y, 4440000.0);
  EXPECT_TRUE(reader->getSecondaryXYOrigin(x, y));
  // Differs from the primary origin's 435000, so mixing up the two keywords would show.
  EXPECT_DOUBLE_EQ(x, 434950.0);
  EXPECT_TRUE(reader->getQuadCorner(DOQ_SECONDARY_SW_QUAD_XY, x, y));
  EXPECT_DOUBLE_EQ(y, 4425905.375);

  DoqLatLong ll;
  EXPECT_TRUE(reader->getLatLong(DOQ_EAST_LONGITUDE, ll));
  EXPECT_EQ(ll.degrees, -112);
  EXPECT_EQ(ll.minutes, 22u);
  EXPECT_DOUBLE_EQ(ll.seconds, 30.0);
  DoqDate d;
  EXPECT_TRUE(reader->getDate(DOQ_METADATA_DATE, d));
  // Packs the date into one number for a single comparison: 1998, 7 and 1 give 19980701.
  EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 19980701);

  Velim::StringBuffer name;
  EXPECT_TRUE(reader->getText(DOQ_QUADRANGLE_NAME, name));
  EXPECT_EQ(name.characterType(), Velim::StringBuffer::SingleByte);
  // The 18 characters of the name and a terminating zero.
  EXPECT_EQ(name.numDataBytes(), 19);
  EXPECT_STREQ(static_cast<const char *>(name.data()), "SPRING VALLEY WEST");
  EXPECT_FALSE(reader->getText(DOQ_BYTE_COUNT, name)) << "a keyword the header lacks";
  std::string text;
  EXPECT_TRUE(reader->getRasterOrder(text));
  EXPECT_EQ(text, "LEFT_RIGHT/TOP_BOTTOM");
  EXPECT_TRUE(reader->getCompression(text));
  EXPECT_EQ(text, "NONE");
  open(DoqFileWriter::minimal(8, 10, PixelKind::Grey), patternPixels(8, 10, PixelKind::Grey));
  EXPECT_FALSE(reader->getCompression(text)) << "the minimal header has no COMPRESSION record";
}

// The full header holds two STATE records and two source image dates. Collecting takes the first
// records up to the number asked for and fails when there are fewer.
TEST_F(DoqHeaderFile, RepeatedKeywords) {
  openFull();
  int count = 0;
  EXPECT_TRUE(reader->countRecords(DOQ_STATE, count));
  EXPECT_EQ(count, 2);
  // No record at all is a failure, and the count is still set to 0.
  EXPECT_FALSE(reader->countRecords(DOQ_BYTE_COUNT, count));
  EXPECT_EQ(count, 0);

  std::vector<Velim::StringBuffer> texts;
  EXPECT_TRUE(reader->collectTexts(DOQ_STATE, texts, 2));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_STREQ(static_cast<const char *>(texts[0].data()), "UT");
  EXPECT_STREQ(static_cast<const char *>(texts[1].data()), "ID");
  // The vector still holds two texts from the call before; a size of 1 shows that it is emptied
  // first.
  EXPECT_TRUE(reader->collectTexts(DOQ_STATE, texts, 1));
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_FALSE(reader->collectTexts(DOQ_STATE, texts, 3));
  // Asking for none succeeds, while a negative number is refused.
  EXPECT_TRUE(reader->collectTexts(DOQ_STATE, texts, 0));
  EXPECT_FALSE(reader->collectTexts(DOQ_STATE, texts, -1));

  std::vector<DoqDate> dates;
  EXPECT_TRUE(reader->collectDates(dates, 2));
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(dates[1].day, 22);
  EXPECT_FALSE(reader->collectDates(dates, 3));
}

TEST_F(DoqHeaderFile, CollectingStopsAtAValueThatDoesNotParse) {
  DoqFileWriter w = DoqFileWriter::full(8, 10, PixelKind::Grey);
  // The first date lacks its day. It is not skipped in favour of the valid second one: collecting
  // fails and leaves the list empty.
  w.remove("SOURCE_IMAGE_DATE").add("SOURCE_IMAGE_DATE", "1997 8").add("SOURCE_IMAGE_DATE", "1997 8 23");
  open(w, patternPixels(8, 10, PixelKind::Grey));
  std::vector<DoqDate> dates;
  EXPECT_FALSE(reader->collectDates(dates, 2));
  EXPECT_TRUE(dates.empty());
}

TEST_F(DoqHeaderFile, BandContentAndOrganization) {
  // Each band adds its own bit: BLACK&WHITE is 1, RED and GREEN together 6, and BLUE adds 8 to
  // make 14. Lower-case names add nothing.
  const struct {
    std::vector<const char *> contents;
    int flags;
  } contents[] = {{{"BLACK&WHITE"}, 1}, {{"RED", "GREEN"}, 6}, {{"RED", "GREEN", "BLUE"}, 14}, {{"red"}, 0}, {{}, 0}};
  for (const auto &c : contents) {
    DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
    w.remove("BAND_CONTENT");
    for (const char *text : c.contents) w.add("BAND_CONTENT", text);
    open(w, patternPixels(8, 10, PixelKind::Grey));
    // Starting from -1 shows that the flags are written even when the call fails, with 0 for no
    // known band.
    int flags = -1;
    EXPECT_EQ(reader->getBandContent(flags), c.flags != 0);
    EXPECT_EQ(flags, c.flags);
  }
  // A quoted SINGLE FILE gives the same code as BIP. Without quotes the value ends at the blank,
  // and SINGLE alone is unknown. Case matters here too.
  const struct {
    const char *value;
    int code;
  } organizations[] = {{"BIP", 1}, {"\"SINGLE FILE\"", 1}, {"SINGLE FILE", 0}, {"BIL", 2}, {"BSQ", 3}, {"bip", 0}};
  for (const auto &o : organizations) {
    DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
    open(w.set("BAND_ORGANIZATION", o.value), patternPixels(8, 10, PixelKind::Grey));
    int code = -1;
    EXPECT_EQ(reader->getBandOrganization(code), o.code != 0) << o.value;
    EXPECT_EQ(code, o.code) << o.value;
  }
}

TEST_F(DoqHeaderFile, QueriesStopAtTheEndRecord) {
  DoqFileWriter w = DoqFileWriter::minimal(8, 10, PixelKind::Grey);
  // A record after the END record belongs to the image data.
  w.afterEnd(w.frame("COORDINATE_ZONE", "12"));
  open(w, patternPixels(8, 10, PixelKind::Grey));
  int zone = 0;
  // The record is well formed but lies behind the END record, so the query must not find it.
  EXPECT_FALSE(reader->getCoordinateZone(zone));
  // The extra record does not move the start of the image data either.
  ASSERT_TRUE(reader->scan());
  EXPECT_EQ(reader->getHeaderLength(), w.headerLength());
}

}  // namespace
