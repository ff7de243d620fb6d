#include "DoqExplanation.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Counted.h"
#include "DoqHeaderReader.h"
#include "DoqPixelLayout.h"
#include "DoqRecord.h"
#include "FileStatus.h"
#include "LumenoStreamFunctions.h"
#include "StreamLimit.h"
#include "velimcore/ReadImageFileFrameInterface.h"

namespace {

const char plugin[] = "doqcodec.so";
const char delivered[] = "DOQ frames are delivered ";

struct StreamCloser {
  void operator()(LumenoStreamIo *stream) const { closeStream(stream); }
};
using Stream = std::unique_ptr<LumenoStreamIo, StreamCloser>;

Stream openDoq(const std::string &path) { return Stream(openReadStream(Velim::FileSpecifier::fromUtf8(path))); }

// "a, b or c", or with `last` ", " throughout.
std::string joined(const std::vector<std::string> &words, const char *last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
  return text;
}

// The text values of every record of the keyword, in order.
std::vector<std::string> texts(DoqHeaderReader &header, DoqKeywordId keyword) {
  int count = 0;
  std::vector<Velim::StringBuffer> values;
  std::vector<std::string> found;
  if (!header.countRecords(keyword, count)) return found;
  header.collectTexts(keyword, values, count);
  for (const Velim::StringBuffer &value : values) found.push_back(value.utf8());
  return found;
}

std::string firstText(DoqHeaderReader &header, DoqKeywordId keyword) {
  const std::vector<std::string> values = texts(header, keyword);
  return values.empty() ? std::string() : values.front();
}

std::string bandContentReason(DoqHeaderReader &header) {
  const std::vector<std::string> content = texts(header, DOQ_BAND_CONTENT);
  return (content.empty() ? std::string("the header has no BAND_CONTENT record")
                          : "the header's BAND_CONTENT says " + joined(content, ", ")) +
         "; " + delivered + "as grey (BAND_CONTENT BLACK&WHITE) or RGB (RED, GREEN, BLUE) only";
}

std::string unreadReason(DoqHeaderReader &header, DoqKeywordId keyword) {
  switch (keyword) {
    case DOQ_SAMPLES_AND_LINES:
      return "the header's SAMPLES_AND_LINES record does not give the size as two whole numbers (columns, then "
             "rows) of at most " +
             std::to_string(INT_MAX) + ", the largest " + plugin + " reads";
    case DOQ_BITS_PER_PIXEL:
      return "the header's BITS_PER_PIXEL record does not give a number";
    case DOQ_BAND_CONTENT:
      return bandContentReason(header);
    case DOQ_BAND_ORGANIZATION: {
      const std::string organization = firstText(header, DOQ_BAND_ORGANIZATION);
      return (organization.empty() ? std::string("the header has no BAND_ORGANIZATION record")
                                   : "the header's BAND_ORGANIZATION " + organization + " is not known") +
             "; " + delivered + "from bands stored as BIP, BIL, BSQ or \"SINGLE FILE\" only";
    }
    default:
      return std::string();
  }
}

// The header length of a whole END_USGS_HEADER record at `offset` that the codec could not read for
// want of bytes after it (it reads each record as kDoqRecordWindow bytes); 0 for anything else there.
std::uint32_t unreadEndRecord(LumenoStreamIo *stream, std::uint32_t offset) {
  unsigned char window[kDoqRecordWindow] = {};
  int got = -1;
  const int at = static_cast<int>(offset);
  if (offset > static_cast<std::uint32_t>(INT32_MAX) || stream->seek(at, LumenoStreamIo::FromStart) != at) return 0;
  stream->read(kDoqRecordWindow, window, got);
  DoqRecord record;
  if (got < 0 || got >= kDoqRecordWindow || !frameDoqRecord(window, kDoqRecordWindow, record) ||
      DoqHeaderReader::classify(record.text) != DOQ_END_USGS_HEADER || record.oneLineEnd > got)
    return 0;
  return offset + static_cast<std::uint32_t>(record.oneLineEnd);
}

// A whole header, ending at `headerEnd`, followed by fewer bytes than the codec reads its END record with.
std::string fewBytesAfterHeaderReason(LumenoStreamIo *stream, std::uint32_t endRecord, std::uint32_t headerEnd,
                                      std::int64_t fileBytes) {
  const DoqPixelLayout layout(stream, headerEnd);
  const std::int64_t after = fileBytes - headerEnd;
  const std::string rule = std::string(plugin) + " reads each header record as " + counted(kDoqRecordWindow, "byte") +
                           ", so it takes a header only when at least " +
                           counted(endRecord + kDoqRecordWindow - headerEnd, "byte") + " follow it";
  const std::string header = "the header (" + counted(headerEnd, "byte") + ", to its END_USGS_HEADER record)";
  if (layout.refusal != DoqPixelLayout::Delivered || layout.rows == 0)
    return header + " is whole, but " + counted(after, "byte") + (after == 1 ? " follows" : " follow") + " it, and " +
           rule;
  const std::string pixels =
      counted(layout.rows, "row") + " of " + counted(std::int64_t{layout.columns} * layout.bytesPerPixel(), "byte");
  if (fileBytes < layout.describedBytes())
    return header + " is whole, but its pixels are cut short: the file ends after " + counted(fileBytes, "byte") +
           ", where the header and its " + pixels + " need " + std::to_string(layout.describedBytes()) + "; " + rule;
  return header + " and its " + pixels + " are whole, but " + rule + ", and " + std::to_string(after) +
         (after == 1 ? " does" : " do");
}

std::string bitsReason(const DoqPixelLayout &layout) {
  const std::string bits = "the header says " + std::to_string(layout.bitsPerPixel) + " bits a pixel for ";
  if (layout.colorModel == Velim::ColorModelRGB)
    return bits + "RGB bands; DOQ RGB frames are delivered from 8 bits a sample (BITS_PER_PIXEL 8 or 24) only";
  return bits + "grey bands; DOQ grey frames are delivered at 8 bits a pixel only";
}

}  // namespace

std::string doqNotTakenReason(const std::string &path) {
  Stream stream = openDoq(path);
  struct stat info;
  if (!stream || !fileStatus(path, info)) return std::string();
  const DoqHeaderReader::Scan seen = DoqHeaderReader(stream.get()).scanRecords();
  if (!seen.begin) return std::string();
  if (stream->isBeyondPositions()) return "the file has " + counted(info.st_size, "byte") + "; " + streamLimit(plugin);
  const std::uint32_t headerEnd = seen.end ? 0 : unreadEndRecord(stream.get(), seen.last);
  const std::pair<bool, const char *> needed[] = {{seen.rasterOrder, "RASTER_ORDER"},
                                                  {seen.bitsPerPixel, "BITS_PER_PIXEL"},
                                                  {seen.samplesAndLines, "SAMPLES_AND_LINES"},
                                                  {seen.end || headerEnd != 0, "END_USGS_HEADER"}};
  std::vector<std::string> missing;
  for (const auto &record : needed)
    if (!record.first) missing.push_back(record.second);
  if (!missing.empty())
    return "the file begins as a DOQ header, but " + std::string(plugin) + " finds no " + joined(missing, " or ") +
           " record in it";
  return headerEnd == 0 ? std::string() : fewBytesAfterHeaderReason(stream.get(), seen.last, headerEnd, info.st_size);
}

std::string doqNoRowsReason(const std::string &path) {
  Stream stream = openDoq(path);
  if (!stream) return std::string();
  const DoqPixelLayout layout(stream.get());
  DoqHeaderReader header(stream.get());
  int rows = 0, columns = 0;
  if (layout.refusal != DoqPixelLayout::Unread && layout.rows == 0 && header.getSamplesAndLines(rows, columns))
    return "the header's SAMPLES_AND_LINES record gives " + counted(columns, "column") + " and " +
           counted(rows, "row") + ", a size not above 0, so the frame has 0 rows and 0 columns";
  switch (layout.refusal) {
    case DoqPixelLayout::Unread:
      return unreadReason(header, layout.unread);
    case DoqPixelLayout::OtherBands:
      return bandContentReason(header);
    case DoqPixelLayout::BitsPerPixel:
      return bitsReason(layout);
    case DoqPixelLayout::Compressed:
      return "the header says COMPRESSION " + firstText(header, DOQ_COMPRESSION) + "; " + delivered +
             "from uncompressed pixels only (COMPRESSION NONE)";
    case DoqPixelLayout::RowOrder:
      return "the header says RASTER_ORDER " + firstText(header, DOQ_RASTER_ORDER) + "; " + delivered +
             "from rows stored from the top, each from the left (LEFT_RIGHT/TOP_BOTTOM), only";
    case DoqPixelLayout::NotInterleaved:
      return "the header says BAND_ORGANIZATION " + firstText(header, DOQ_BAND_ORGANIZATION) + "; " + delivered +
             "in RGB from pixel-interleaved bands (BIP) only";
    case DoqPixelLayout::Delivered:
      if (layout.columns > DoqPixelLayout::kMostColumns)
        return "the header's SAMPLES_AND_LINES gives it " + std::to_string(layout.columns) + " columns; " + plugin +
               " delivers rows of at most " + std::to_string(DoqPixelLayout::kMostColumns) +
               " pixels (4 bytes each to the host)";
      break;
  }
  return std::string();
}

std::string doqRowsCutReason(const std::string &path) {
  Stream stream = openDoq(path);
  struct stat info;
  if (!stream || !fileStatus(path, info)) return std::string();
  const DoqPixelLayout layout(stream.get());
  if (layout.refusal != DoqPixelLayout::Delivered || info.st_size >= layout.describedBytes()) return std::string();
  return "the file ends after " + counted(info.st_size, "byte") + ", where its header of " +
         counted(layout.headerLength, "byte") + " and " + counted(layout.rows, "row") + " of " +
         counted(int64_t{layout.columns} * layout.bytesPerPixel(), "byte") + " need " +
         std::to_string(layout.describedBytes()) + ": it is cut short, or its header claims more pixels than it holds";
}
