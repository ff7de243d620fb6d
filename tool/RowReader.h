// Delivers a frame's rows through its row iterator exactly as the host does: create the iterator, set
// the region (inclusive, row first) and the wanted sub-sampled size, beginRows, then readRow and
// nextRow per row, endRows, and delete the iterator.
#pragma once

#include <string>

#include "RowSink.h"
#include "velimcore/ReadImageFileFrameInterface.h"

struct RowRequest {
  bool region = false;
  int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
  bool subsample = false;
  int rows = 0, columns = 0;
};

// The layout of a frame's delivered pixels from its bits per pixel: 8 grey, 16 grey, 24 and 32 as
// 4-byte RGB pixels. False for any other value.
bool pixelLayoutOf(int bitsPerPixel, PixelLayout &layout);
int bytesPerPixel(PixelLayout layout);

// Why a requested region cannot be read from a frame of that size (empty, inverted, or reaching outside
// it), naming the frame's size; empty when it lies inside.
std::string regionProblem(const RowRequest &request, int rows, int columns);

// How a read that failed ended.
struct RowsFailure {
  // The frame gives no rows at all: its pixels are of no layout above, or it has no row iterator.
  bool noRows = false;
  // A row that the iterator delivers could not be read, for another reason than memory.
  bool rowUnread = false;
  // The errno of a read of the file that failed in the codec call that failed (CallWatch::readError).
  int readError = 0;
};

// False with `error` set when the region does not fit the frame, the frame cannot deliver the request,
// a row cannot be read or the sink refuses a row; `failure`, when given, then says how.
bool readRows(Velim::ReadImageFileFrameInterface &frame, const RowRequest &request, RowSink &sink, std::string &error,
              RowsFailure *failure = nullptr);
