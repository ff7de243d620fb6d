// What receives a frame's delivered rows, one at a time, and the layouts of their pixels.
#pragma once

enum class PixelLayout { Grey8, Grey16, RGBX };

// Receives the rows; answers false to stop (a write failure, say).
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual bool begin(int rows, int columns, PixelLayout layout) = 0;
  // `pixels` holds columns pixels of the layout, in the iterator's byte order.
  virtual bool row(const unsigned char *pixels) = 0;
};
