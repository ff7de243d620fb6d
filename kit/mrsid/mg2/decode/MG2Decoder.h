// Decodes a rectangle of an MG2 image at one level, strip by strip, into the caller's raster buffers.
// Each strip's subband tree takes over the coefficients that the previous strip decoded for it, and
// code blocks that span strips continue from their resumable states, so no code block is decoded
// twice for one scene. With a pool of workers (the one current when the decoder is made) the code
// blocks of a strip are decoded side by side, and the strip answers as the serial decode would. The
// planes of a scene's trees stay for the next scene over the same columns, unless the scene ended on
// the level's last row: an idle decoder holds at most the planes of one strip's trees.
#pragma once

#include <cstdint>
#include <memory>

#include "QVStatus.h"
#include "QVWorkerPool.h"
#include "mg2/coding/MG2BlockStates.h"
#include "mg2/decode/MG2ConvertJob.h"
#include "mg2/format/MG2Rect.h"
#include "mg2/transform/MG2CodeBlockJob.h"
#include "mg2/transform/MG2PlaneRecycler.h"
#include "mg2/transform/MG2Subband.h"

namespace Quovane {

class MG2DBInfo;
class QVIInterruptDelegate;
class QVIRasterBuffer;

class MG2Decoder {
 public:
  // Both are borrowed; the delegate may be null.
  MG2Decoder(MG2DBInfo &database, QVIInterruptDelegate *interrupt);
  virtual ~MG2Decoder();
  MG2Decoder(const MG2Decoder &) = delete;
  MG2Decoder &operator=(const MG2Decoder &) = delete;

  QVStatusCode initialize();
  // Starts a scene: the inclusive rectangle at the stored level, clipped to the image there, cut into
  // strips of stripHeight rows. Abandons a scene still open.
  QVStatusCode beginDecode(const MG2Rect &rect, int32_t level, uint32_t stripHeight);
  // Decodes the next strip into the buffer's window (its first strip-width x strip-height samples;
  // never beyond the window). A failed strip is not passed; the next call tries it again.
  QVStatusCode decodeStrip(QVIRasterBuffer &buffer);
  QVStatusCode endDecode();

  uint32_t getNumStrips() const { return numStrips_; }
  uint32_t getNextStrip() const { return nextStrip_; }

  // Converts the root planes of a strip by the image's band count and the buffer's data type:
  // QV_STATUS_MG2_UNSUPPORTED_OUTPUT, with nothing written, for a band count or type without a
  // conversion and for 4 bands into float32.
  QVStatusCode writeOutput(QVIRasterBuffer &buffer, uint32_t width, uint32_t height, const MG2Subband &planes);

 private:
  void clipRegion();
  MG2Rect stripRect(uint32_t index) const;
  void decodeStripTrees(const MG2Rect &strip, QVIRasterBuffer &buffer);
  // The code blocks of every leaf of the tree, one after another or side by side.
  void decodeCodeBlocks(MG2Subband &tree);
  void freeTrees();

  MG2DBInfo &database_;
  QVIInterruptDelegate *interrupt_;
  MG2Rect request_;
  int32_t level_ = 0;
  uint32_t stripHeight_ = 1;
  MG2Rect clipped_;
  uint32_t numStrips_ = 0;
  uint32_t nextStrip_ = 0;
  bool open_ = false;
  // Declared before the trees, whose planes it holds and which go first.
  MG2PlaneRecycler planes_;
  std::unique_ptr<MG2Subband> current_;
  std::unique_ptr<MG2Subband> next_;
  std::unique_ptr<MG2Subband> overlap_;
  MG2BlockStates states_;
  MG2Subband::Scratch scratch_;
  QVWorkerPool &pool_;
  std::unique_ptr<MG2CodeBlockJob> job_;
  MG2ConvertJob convert_;
};

}  // namespace Quovane
