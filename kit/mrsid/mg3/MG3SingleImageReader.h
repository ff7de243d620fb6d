// One image of an MG3 container as a kit image reader: describes the image from its header
// information, classical metadata block and properties record, and decodes scenes through the
// decoder tool it makes on the first decode.
#pragma once

#include <cstdint>
#include <memory>

#include "interface/MrSIDImageReaderInterface.h"
#include "QVIGeoImageReader.h"
#include "QVIRef.h"
#include "mg3/container/MG3FileSimpleContainer.h"
#include "mg3/container/MG3FileSimpleImageSource.h"
#include "mg3/decode/MG3FileSimpleDecoderTool.h"
#include "mg3/decode/MG3FileSimplePlaneSource.h"
#include "mg3/planes/MG3MemoryModel.h"

namespace Quovane {

class QVFilePath;

class MG3SingleImageReader : public QVIGeoImageReader, public MrSIDImageReaderInterface {
 public:
  // A new reader with a reference count of 1, or null when out of memory.
  static MG3SingleImageReader *create();
  ~MG3SingleImageReader() override;

  // Describes image imageIndex of the container (borrowed; it outlives the reader). The world-file
  // stream, when given, replaces the geo placement when it holds a world file.
  QVStatusCode initialize(MG3FileSimpleContainer *container, uint32_t imageIndex, QVIOStreamInf *worldFile,
                          int32_t memoryUsage, int32_t streamUsage);
  // The same over a container of the reader's own on the stream (borrowed); the stream's id becomes
  // the metadata's input name when it has none.
  QVStatusCode initializeFromStream(QVIOStreamInf *stream, uint32_t imageIndex, QVIOStreamInf *worldFile,
                                    int32_t memoryUsage, int32_t streamUsage);
  // The same over the file at path, which the reader then owns, with its world file when asked.
  QVStatusCode initializeFromFile(const QVFilePath &path, uint32_t imageIndex, bool useWorldFile, int32_t memoryUsage,
                                  int32_t streamUsage);

  uint8_t getNumLevels() const override;
  // The levels whose scenes the decoder tool decodes as far as the image's size goes.
  uint8_t getNumDecodedLevels() const override;
  // False for an image too small at full size for the decoder tool's wavelet pipe.
  bool decodesFullSize() const override;
  void getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const override;

  // The presented size at the level nearest the magnification; no range is checked here.
  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  // -1 unless the reader holds a stream of its own.
  int64_t getFileSize() override;
  // Kilobytes of the scene's pixels and of what the decoder tool holds while it decodes the scene.
  int64_t estimateSceneCost(const QVIScene &scene) override;
  void setProgressDelegate(QVIProgressDelegate *delegate) override;
  void setInterruptDelegate(QVIInterruptDelegate *delegate) override;
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  QVStatusCode endDecode() override;

  // Null before initialize made them.
  const MG3ImageInfo *getImageInfo() const;
  MG3FileSimpleContainer *getContainer() const { return container_; }
  MG3FileSimpleImageSource *getImageSource() const { return imageSource_.get(); }
  // Null until the first decode made them.
  MG3FileSimplePlaneSource *getPlaneSource() const { return planeSource_.get(); }
  MG3FileSimpleDecoderTool *getDecoderTool() const { return decoderTool_.get(); }
  // Where the decoder's set-up (the one scan of the planes, which the first decode runs) met the end of
  // the file; runs that set-up when no decode has made it yet. Nothing found when the planes lie inside
  // the file, or the set-up failed for another reason.
  MG3Shortfall findShortfall();
  // The plane store's memory model for a reader's memory usage: automatic the default model (which the
  // image's size decides), partial the partial one, full and keep-all the full one;
  // QV_STATUS_BAD_MEMORY_USAGE for any other value.
  static QVStatusCode memoryModelForUsage(int32_t memoryUsage, MG3MemoryModel &model);
  // Read by the stage manager into its image table.
  bool hasPlaneValues() const;
  uint16_t getSubblockSize() const;
  bool hasMG2Image() const;
  bool isComposite() const;

 protected:
  MG3SingleImageReader();
  virtual QVStatusCode createImageSource();
  // Makes the decoder's objects on the first decode; a failed attempt keeps none of them.
  virtual QVStatusCode createDecoderTool();

 private:
  QVStatusCode describe(QVIOStreamInf *worldFile);
  QVStatusCode readClassicalMetadata();
  QVStatusCode describePixels();
  QVStatusCode describeGeoCoord(QVIOStreamInf *worldFile);

  MG3FileSimpleContainer *container_;
  std::unique_ptr<MG3FileSimpleContainer> ownContainer_;
  uint32_t imageIndex_;
  std::unique_ptr<MG3FileSimpleImageSource> imageSource_;
  std::unique_ptr<MG3FileSimplePlaneSource> planeSource_;
  MG3Shortfall shortfall_;
  // One counted reference.
  QVIRef<MG3FileSimpleDecoderTool> decoderTool_;
  QVIOStreamInf *stream_;
  std::unique_ptr<QVIOStreamInf> ownStream_;
};

}  // namespace Quovane
