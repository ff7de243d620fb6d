// Delivers the rows of a MrSID frame, whole or a sub-region, at full size or at a power-of-two
// reduction: the level whose size of the region the wanted size is, or else the one nearest to it by
// rows. Decodes a strip of many rows at a time through the kit under the process-wide lock, then hands
// the host one row at a time by copy. Borrows the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "QVIBoundScene.h"
#include "QVIImageStage.h"
#include "velimcore/SubSamplingRowIteratorInterface.h"

class MrSidRowIteratorUC : public Velim::SubSamplingRowIteratorInterface {
 public:
  // At most this many bytes of delivered rows in one strip (never fewer than 10 rows).
  static constexpr uint64_t kStripBudgetBytes = 209715200;
  // At most this many bytes of decoder memory for one read, as the reader estimates it (its scene cost
  // less the scene's own pixels): a strip that would need more is read in column windows that each need
  // less, so that a width the file only claims cannot make the decoder's buffers grow with it.
  static constexpr uint64_t kDecodeBoundBytes = 268435456;

  // `bitsPerPixel` as delivered: 8 and 16 grey, 32 for RGB of one byte a band (the fourth byte 255).
  MrSidRowIteratorUC(Quovane::QVIImageStage *reader, int rows, int columns, int bitsPerPixel);
  // For tests: a smaller budget, so that small images span several strips, and a smaller decode bound,
  // so that their strips are read in several column windows.
  MrSidRowIteratorUC(Quovane::QVIImageStage *reader, int rows, int columns, int bitsPerPixel, uint64_t stripBudgetBytes,
                     uint64_t decodeBoundBytes = kDecodeBoundBytes);
  ~MrSidRowIteratorUC() override;

  // 0 when the row would not fit the host's row length.
  int bytesPerRow() override;
  // False before beginRows succeeded, past the delivered rows, and when the strip that holds the row
  // cannot be read: a strip is delivered only when every read of it succeeded, and a later readRow of
  // its rows reads it again.
  bool readRow(Velim::RowBuffer &row) override;
  bool nextRow() override;
  int numRows() override;
  int numColumns() override;
  // False when the first strip does not overlap the image at the chosen level, or when its rows or the
  // strip cannot be sized or allocated.
  bool beginRows() override;
  void endRows() override;
  void setFullRegion() override;
  // Each coordinate is clamped to the frame.
  void setRegionStart(int row, int column) override;
  void getRegionStart(int &row, int &column) override;
  void setRegionEnd(int row, int column) override;
  void getRegionEnd(int &row, int &column) override;
  // Sub-sampling is on only for a size above 0 and below the frame's in both components.
  void setSubSampledSize(Velim::Size wanted) override;
  void clearSubSampling() override;
  int bytesPerSubSampledRow() override;

 private:
  int regionRows() const { return endRow_ - startRow_ + 1; }
  int regionColumns() const { return endColumn_ - startColumn_ + 1; }
  // The level at which the region has the sub-sampled size when one level alone has it; otherwise the
  // power of two nearest to the region's rows over the sub-sampled rows, within the frame's levels:
  // level 0 for more than twice the region's rows.
  int chooseLevel() const;
  bool allocateStrip();
  // Reads the bound scene into the strip buffer, window by window; false when any read fails.
  bool decodeStrip();
  // Kilobytes that the reader needs for the scene beyond the buffer of its pixels.
  int64_t decoderCost(const Quovane::QVIScene &scene) const;
  // The columns of each window of the scene: all of them when its decoder cost is within the bound (or
  // within the bound beyond what a window of one column costs).
  int32_t windowColumns(const Quovane::QVIScene &scene) const;

  Quovane::QVIImageStage *reader_;
  const int rows_, columns_, bitsPerPixel_;
  const uint64_t stripBudgetBytes_;
  const uint64_t decodeBoundBytes_;
  int startRow_ = 0, startColumn_ = 0, endRow_, endColumn_;
  bool subSampling_ = false;
  int subSampledColumns_ = 0, subSampledRows_ = 0;
  int level_ = 0;
  int deliveredColumns_ = 0, deliveredRows_ = 0;
  int currentRow_ = 0;
  size_t rowBytes_ = 0;
  size_t stripBytes_ = 0;
  int stripRows_ = 0, rowInStrip_ = 0;
  // Rows the host has passed since beginRows; it gets no more than the delivered rows.
  int rowsPassed_ = 0;
  // The bound scene overlaps the image: a strip wholly below it has no pixels to decode.
  bool sceneInImage_ = false;
  // The strip buffer does not hold the rows of the bound scene (yet, or any more).
  bool stripUsedUp_ = true;
  std::unique_ptr<uint8_t[]> strip_;
  std::unique_ptr<Quovane::QVIBoundScene> scene_;
};
