// How the keyword header of a DOQ file says its pixels are stored, as the frame takes it: size, bits
// per pixel, band content and organisation, which give the frame its colour and data model, and
// whether the row iterators can deliver the rows, with the first thing that keeps them from it.
#pragma once

#include <climits>
#include <cstdint>

#include "DoqKeywordTable.h"
#include "LumenoStreamIo.h"

class DoqHeaderReader;

struct DoqPixelLayout {
  // The widest frame whose rows are delivered: a row of the host's 4-byte pixels must fit an int.
  static constexpr int kMostColumns = INT_MAX / 4;

  enum Refusal {
    Delivered,
    // A record the layout needs is missing or does not parse (`unread` says which).
    Unread,
    // The bands are neither grey (BLACK&WHITE) nor RED, GREEN and BLUE.
    OtherBands,
    // Samples of other than one byte.
    BitsPerPixel,
    Compressed,
    // Rows stored other than from the top, each from the left.
    RowOrder,
    // RGB bands stored other than pixel-interleaved.
    NotInterleaved
  };

  // Scans the header on the stream and reads what the layout needs from it.
  explicit DoqPixelLayout(LumenoStreamIo *stream);
  // Reads the layout of a header that ends at `headerEnd`, found by the caller; 0 for a header that the
  // scan does not recognise.
  DoqPixelLayout(LumenoStreamIo *stream, std::uint32_t headerEnd);

  // 3 for RGB, else 1.
  int bytesPerPixel() const;
  // The bytes that the header and the pixels it describes take: where the file must reach.
  std::int64_t describedBytes() const;

  // 0 by 0 when the header gives no size above 0.
  int rows = 0, columns = 0;
  int bitsPerPixel = 0;
  int bandContent = 0;
  // 1 for pixel-interleaved bands ("SINGLE FILE" or BIP), 2 BIL, 3 BSQ.
  int bandOrganization = 0;
  std::uint32_t headerLength = 0;
  int colorModel = 0, dataModel = 0;
  Refusal refusal = Unread;
  DoqKeywordId unread = DOQ_UNMATCHED;
  // A record could not be read for a failure of the file, not its end: the layout may not be the one the
  // header gives (DoqHeaderReader::readFailed).
  bool readFailed = false;

 private:
  void layOut(DoqHeaderReader &header, std::uint32_t headerEnd);
};
