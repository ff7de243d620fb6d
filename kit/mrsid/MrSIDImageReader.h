// The one object the MrSID adapter opens for a file: it recognises the file, builds a reader per image
// through its stage manager, combines several images into a mosaic, and presents the result as a
// single image stage to which every image operation is forwarded.
#pragma once

#include <cstdint>

#include "interface/MrSIDImageReaderInterface.h"
#include "QVIImageFilter.h"
#include "QVIRef.h"

namespace Quovane {

class MG2ImageReader;
class MG3SingleImageReader;
class MrSIDImageStageManager;
class QVFilePath;
class QVIMosaicFilter;
class QVIOStreamInf;

class MrSIDImageReader : public QVIImageFilter, public MrSIDImageReaderInterface {
 public:
  // Rows per strip that the reader asks of the stage before it.
  static constexpr uint32_t kStripHeight = 64;

  // A new reader with a count of 1, or null when out of memory.
  static MrSIDImageReader *create();

  // Opens the file and reads its images (with the world file beside it when asked). Statuses:
  // QV_STATUS_OUT_OF_MEMORY, QV_STATUS_NOT_MRSID, QV_STATUS_UNKNOWN_IMAGE_KIND,
  // QV_STATUS_FILE_OPEN_FAILED, or one of the image readers, the container or the mosaic. After a
  // failure the creator releases the reader.
  QVStatusCode initialize(const QVFilePath &path, bool useWorldFile, int32_t memoryUsage, int32_t streamUsage);
  // The same over an open stream and an optional world-file stream, both kept by the caller.
  QVStatusCode initializeFromStream(QVIOStreamInf *stream, QVIOStreamInf *worldFile, int32_t memoryUsage,
                                    int32_t streamUsage);

  // The host's reads come through these; one that fails for want of memory, or on a fault of the runtime,
  // is told to the host (MrSIDLastError), as a failed initialize is.
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  QVStatusCode endDecode() override;

  // The largest level count of the file's images.
  uint8_t getNumLevels() const override;
  // Those levels, down to the first that the decoder of one of the file's images does not make.
  uint8_t getNumDecodedLevels() const override;
  // False when the decoder of one of the file's images does not make it at full size: that stops every
  // read of the file.
  bool decodesFullSize() const override;
  // The four bytes after the file's magic; nothing is written without a manager.
  void getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const override;

  MrSIDImageStageManager *getStageManager() const { return manager_.get(); }
  // Null unless the file holds two or more images.
  QVIMosaicFilter *getMosaic() const { return mosaic_.get(); }
  // The single stage when the file holds one image of that generation, else null.
  MG2ImageReader *getMG2Reader() const;
  MG3SingleImageReader *getMG3Reader() const;

  // The generation (2 or 3) that the file's first eight bytes name. QV_STATUS_NOT_MRSID with generation
  // 0 for another magic, an unknown version byte or a file shorter than eight bytes; sniffFile also
  // when the file cannot be opened.
  static QVStatusCode sniffFile(const QVFilePath &path, int &generation);
  static QVStatusCode sniffStream(QVIOStreamInf &stream, int &generation);

 protected:
  MrSIDImageReader() = default;
  ~MrSIDImageReader() override;
  // The manager of the file's images, with a count of 1, or null when out of memory.
  virtual MrSIDImageStageManager *newManager() const;

 private:
  QVStatusCode createManager();
  // One image becomes the stage before the reader, several a mosaic over them; a world file that
  // parses then places the result.
  QVStatusCode buildPipeline(QVIOStreamInf *worldFile, bool releaseIdleTiles);
  void applyWorldFile(QVIOStreamInf &worldFile);
  QVIImageStage *singleOfKind(int32_t kind) const;

  QVIRef<MrSIDImageStageManager> manager_;
  QVIRef<QVIMosaicFilter> mosaic_;
  QVIRef<QVIImageStage> single_;
  uint8_t levels_ = 0;
  uint8_t decodedLevels_ = 0;
  bool decodesFullSize_ = true;
};

}  // namespace Quovane
