// Presents one generation-2 MrSID image, from a file or from an MG2Image payload, as a kit image
// reader: its metadata, size, pixel model, levels and geo placement, and its scenes decoded strip by
// strip.
#pragma once

#include <cstdint>
#include <memory>

#include "interface/MrSIDImageReaderInterface.h"
#include "QVIGeoImageReader.h"
#include "mg2/decode/MG2Decoder.h"
#include "mg2/format/MG2FileDBInfo.h"

namespace Quovane {

class QVFilePath;
class QVIOStreamInf;

class MG2ImageReader : public QVIGeoImageReader, public MrSIDImageReaderInterface {
 public:
  // A new reader with a count of 1, or null when out of memory.
  static MG2ImageReader *create();
  ~MG2ImageReader() override;

  // Reads the image from the stream (kept, open or closed; the reader opens and closes it as it needs)
  // with an optional world-file stream, which is only read. Statuses: those of the stream, the header and
  // tables (QV_STATUS_MG2_READ_FAILED to QV_STATUS_MG2_BAD_MARKER), QV_STATUS_FILE_UNSUPPORTED_COLORSPACE
  // for a band count other than 1, 3 or 4, QV_STATUS_OUT_OF_MEMORY for an allocation and
  // QV_STATUS_MG2_UNEXPECTED_EXCEPTION for another unexpected failure while the database is built,
  // QV_STATUS_METADATA_BLOCK_FAILED when the metadata cannot be reached,
  // QV_STATUS_METADATA_READ_FAILED when the stream ends inside the metadata block, QV_STATUS_NULL_ARGUMENT
  // for a null stream.
  QVStatusCode initialize(QVIOStreamInf *stream, QVIOStreamInf *worldFile, int32_t memoryUsage, int32_t streamUsage);
  // Opens the file (QV_STATUS_FILE_OPEN_FAILED when it cannot be) and initialises from it; the reader
  // then owns the stream. With useWorldFile the world file beside it is read when there is one.
  QVStatusCode initializeFromFile(const QVFilePath &path, bool useWorldFile, int32_t memoryUsage, int32_t streamUsage);
  // Whether the reader closes and deletes the stream when it goes.
  void setOwnsStream(bool owns) { ownsStream_ = owns; }

  uint8_t getNumLevels() const override;
  void getVersion(uint8_t &major, uint8_t &minor, uint8_t &revision, uint8_t &extra) const override;
  // QV_STATUS_OUT_OF_RANGE outside the magnification range.
  QVStatusCode getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) override;
  // -1 without a stream.
  int64_t getFileSize() override;
  // Kilobytes of the scene's pixels and of what the strip decoder holds for one strip of it.
  int64_t estimateSceneCost(const QVIScene &scene) override;

  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;
  QVStatusCode endDecode() override;

  // The scene as an inclusive rectangle and level of the stored image: QV_STATUS_MG2_REGION_OUTSIDE when
  // it leaves the image at its level.
  QVStatusCode mapScene(const QVIScene &scene, MG2Rect &rect, int32_t &level) const;
  bool getDither() const { return dither_; }
  // Null until initialised.
  const MG2FileDBInfo *getDatabase() const { return database_.get(); }

 private:
  MG2ImageReader();
  QVStatusCode readClassicalMetadata();
  QVStatusCode buildDatabase(int32_t memoryUsage, int32_t streamUsage);
  QVStatusCode describeImage();
  QVStatusCode setInputName();

  std::unique_ptr<MG2FileDBInfo> database_;
  std::unique_ptr<MG2Decoder> decoder_;
  QVIOStreamInf *stream_ = nullptr;
  bool ownsStream_ = false;
  bool dither_ = false;
};

}  // namespace Quovane
