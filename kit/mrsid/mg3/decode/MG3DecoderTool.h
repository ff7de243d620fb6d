// The image reader that decodes one MG3 image scene by scene at any resolution level: it describes the
// image from its information, finds each scene's rectangle at its level, and fills every strip through
// a decode base (kept for the life of the tool) and a wavelet decoder made per scene.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIImageReader.h"
#include "mg3/container/MG3Rect.h"
#include "mg3/decode/DecodeBase.h"
#include "mg3/decode/PipelinedWaveletDecoder.h"
#include "mg3/planes/MG3PlaneSource.h"

namespace Quovane {

class MG3DecoderTool : public QVIImageReader {
 public:
  ~MG3DecoderTool() override;

  // The plane source is borrowed (initialised); the client is owned from here on, also on failure.
  // QV_STATUS_UNSUPPORTED_COLORSPACE and QV_STATUS_UNSUPPORTED_DATATYPE for a colour space or sample
  // type the kit has no pixel for (or a type other than 8 and 16 bits).
  QVStatusCode initialize(MG3PlaneSource *planeSource, MG3PlaneStoreClient *client);

  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  void setInterruptDelegate(QVIInterruptDelegate *delegate) override;
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  // Ends the scene. Decoded strips stay for a next scene at the same level over the same columns, unless
  // the scene ended on the image's last row at its level.
  QVStatusCode endDecode() override;

  // Null before the first scene.
  const DecodeBase *getDecodeBase() const { return base_.get(); }
  uint32_t getStripCount() const { return stripCount_; }

  // The image's information and its source's levels and sizes; null, 0 and QV_STATUS_MG3_INVALID_STATE
  // before initialize.
  const MG3ImageInfo *getImageInfo() const;
  uint8_t getNumLevels() const;
  QVStatusCode getSizeAtLevel(int32_t level, uint32_t &width, uint32_t &height) const;
  // Reads the rectangle of another stage at `level` (magnification 2^-level) into a buffer of the
  // stage's pixel and exports it pixel-interleaved to `pixels`; a null `pixels` is allocated with malloc
  // and handed to the caller, who frees it. QV_STATUS_MG3_BAD_REQUEST for an empty rectangle.
  static QVStatusCode readLevelRect(QVIImageStage &stage, int32_t level, const MG3Rect &rect, void *&pixels);
  // Whether scenes at `sceneLevel` (0 the presented full size) can be decoded as far as the image's size
  // goes: the wavelet pipe makes that level of the stored image (the crop level added) only when
  // Pipe::makesLevel takes its size.
  static bool decodesLevel(const MG3ImageInfo &info, int32_t sceneLevel);
  // How many of the levels 1 .. levels below the presented full size it decodes: each is smaller than
  // the one before, so they are the finest ones.
  static uint8_t decodedLevels(const MG3ImageInfo &info, uint8_t levels);

 protected:
  MG3DecoderTool();

 private:
  QVStatusCode describe();
  // The scene's rectangle at its decode level; QV_STATUS_MG3_BAD_REQUEST unless it lies inside the
  // image's region there.
  QVStatusCode levelRegion(const QVIScene &scene);
  QVStatusCode setUpPipeline(const QVIScene &scene);
  void dropWaveletDecoder();
  void dropStrips();

  MG3PlaneSource *planeSource_;
  std::unique_ptr<MG3PlaneStoreClient> client_;
  uint8_t levels_;
  MG3Rect crop_;
  uint8_t cropLevel_;
  std::unique_ptr<PipelinedWaveletDecoder> wavelet_;
  std::unique_ptr<DecodeBase> base_;
  // The scene's rectangle at its decode level, and that level.
  MG3Rect levelRect_;
  int32_t decodeLevel_;
  int32_t levelWidth_, levelHeight_;
  // The strip height the read began with: a later setStripHeight waits for the next read.
  uint32_t stripCount_, stripIndex_, readStripHeight_;
  // What the decode base's strips were decoded for: a scene at another level or over other columns
  // starts with an empty cache. The scene's last row is the last the image has at its level.
  bool cacheKeyed_, endsOnLastRow_;
  int32_t cacheLevel_, cacheX0_, cacheX1_;
};

}  // namespace Quovane
