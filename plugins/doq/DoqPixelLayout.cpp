/*
 * Works out from the header how the pixels are stored and whether they can be delivered. Both
 * constructors end in layOut, which fetches the required values in a fixed order and notes the
 * first it cannot get in `unread`. Only when all were read does it go on to derive the models and
 * the header length and to settle `refusal`.
 */
#include "DoqPixelLayout.h"

#include <string>

#include "DoqHeaderReader.h"
#include "velimcore/ReadImageFileFrameInterface.h"

namespace {

constexpr int kBandContentGrey = 1;
// RED 2, GREEN 4 and BLUE 8 together; a header with only some of them is not RGB.
constexpr int kBandContentRgb = 14;
constexpr int kPixelInterleaved = 1;

}  // namespace

DoqPixelLayout::DoqPixelLayout(LumenoStreamIo *stream) {
  DoqHeaderReader header(stream);
  layOut(header, header.scan() ? header.getHeaderLength() : 0);
  // Taken after layOut, whose queries read the file again and may meet a failure that the scan did
  // not.
  readFailed = header.readFailed();
}

DoqPixelLayout::DoqPixelLayout(LumenoStreamIo *stream, std::uint32_t headerEnd) {
  DoqHeaderReader header(stream);
  layOut(header, headerEnd);
  readFailed = header.readFailed();
}

void DoqPixelLayout::layOut(DoqHeaderReader &header, std::uint32_t headerEnd) {
  if (headerEnd == 0)
    unread = DOQ_END_USGS_HEADER;
  else if (!header.getSamplesAndLines(rows, columns))
    unread = DOQ_SAMPLES_AND_LINES;
  else if (!header.getBitsPerPixel(bitsPerPixel))
    unread = DOQ_BITS_PER_PIXEL;
  else if (!header.getBandContent(bandContent))
    unread = DOQ_BAND_CONTENT;
  else if (!header.getBandOrganization(bandOrganization))
    unread = DOQ_BAND_ORGANIZATION;
  // A frame whose header gives it no pixels has no size, never a negative one.
  if (rows <= 0 || columns <= 0) rows = columns = 0;
  if (unread != DOQ_UNMATCHED) return;
  if (bitsPerPixel == 8) dataModel = Velim::DataModelByte;
  if (bandContent == kBandContentGrey) {
    colorModel = Velim::ColorModelGrey;
  } else if (bandContent == kBandContentRgb) {
    colorModel = Velim::ColorModelRGB;
    // Replaces the byte model set above when an RGB header gives 8 bits.
    dataModel = Velim::DataModelRGBPixel;
  } else {
    colorModel = Velim::ColorModelOther;
  }
  headerLength = headerEnd;
  // One byte a sample: BITS_PER_PIXEL counts the bits of a sample, or of all three of an RGB pixel.
  const bool byteSamples = bitsPerPixel == 8 || (colorModel == Velim::ColorModelRGB && bitsPerPixel == 24);
  std::string order, compression;
  int compressionRecords = 0;
  // No COMPRESSION record means uncompressed, but one that does not parse does not; counting the
  // records tells the two apart.
  const bool uncompressed = !header.countRecords(DOQ_COMPRESSION, compressionRecords) ||
                            (header.getCompression(compression) && compression == "NONE");
  // The first reason that applies is kept: a compressed image in another row order reports
  // Compressed.
  if (colorModel == Velim::ColorModelOther)
    refusal = OtherBands;
  else if (!byteSamples)
    refusal = BitsPerPixel;
  else if (!uncompressed)
    refusal = Compressed;
  else if (!header.getRasterOrder(order) || order != "LEFT_RIGHT/TOP_BOTTOM")
    refusal = RowOrder;
  else if (colorModel == Velim::ColorModelRGB && bandOrganization != kPixelInterleaved)
    refusal = NotInterleaved;
  else
    refusal = Delivered;
}

int DoqPixelLayout::bytesPerPixel() const { return colorModel == Velim::ColorModelRGB ? 3 : 1; }

std::int64_t DoqPixelLayout::describedBytes() const {
  // Widened before multiplying: 30000 x 30000 RGB pixels take 2,700,000,000 bytes, more than a
  // signed 32-bit int holds.
  return std::int64_t{headerLength} + std::int64_t{rows} * columns * bytesPerPixel();
}
