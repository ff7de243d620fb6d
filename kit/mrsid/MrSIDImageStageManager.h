// The numbered images of one MrSID file: recognises the file by its magic and version byte, lists its
// images (one generation-2 image, or the images of a generation-3 container) and makes a reader for any
// of them on request, for the MrSID reader and for the mosaic over several images.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIImageStageManager.h"
#include "QVStatus.h"

namespace Quovane {

class MG2ImageReader;
class MG3FileSimpleContainer;
class MG3SingleImageReader;
class QVFilePath;
class QVIImageStage;
class QVIOStreamInf;

class MrSIDImageStageManager : public QVIImageStageManager {
 public:
  enum : int32_t { kKindMG2 = 1, kKindMG3 = 2 };
  // The plane-data estimate above which automatic memory use becomes partial.
  static constexpr int64_t kFullMemoryLimit = int64_t(1) << 28;

  struct ImageRecord {
    int32_t imageId = 0;
    int32_t kind = 0;
    // Filled when the image's stage is made: its levels, those of them that its decoder makes, whether
    // it makes the image at full size, and whether memory kept its coordinate-system text from it.
    uint8_t levels = 0;
    uint8_t decodedLevels = 0;
    bool decodesFullSize = true;
    bool lostGeoTextToMemory = false;
    // Generation-3 images only; both 0 for generation 2.
    bool hasPlaneValues = false;
    uint32_t subblockSize = 0;
  };

  // A new manager with a count of 1, or null when out of memory.
  static MrSIDImageStageManager *create();
  // The generation that the first version byte names (2 or 3), or 0 for none.
  static int generationOf(uint8_t versionByte);
  // Whether the first four bytes of a file are the MrSID magic "msid".
  static bool hasMagic(const uint8_t *head);

  // Opens the file (QV_STATUS_FILE_OPEN_FAILED when it cannot be), which the manager then owns.
  QVStatusCode initialize(const QVFilePath &path, int32_t memoryUsage, int32_t streamUsage);
  // Over an open stream that the caller keeps owning. QV_STATUS_NOT_MRSID without the magic or with an
  // unknown version byte, QV_STATUS_UNKNOWN_IMAGE_KIND for a container image of another kind.
  QVStatusCode initializeFromStream(QVIOStreamInf *stream, int32_t memoryUsage, int32_t streamUsage);

  // The four bytes after the magic.
  void getVersion(uint8_t &first, uint8_t &second, uint8_t &third, uint8_t &fourth) const;
  // Null outside the table.
  const ImageRecord *getImageRecord(uint32_t index) const;
  // The index of the image, or 0xFFFFFFFF.
  uint32_t findImageIndex(int32_t imageId) const;
  bool hasMG2Images() const { return hasMG2_; }
  bool hasMG3Images() const { return hasMG3_; }
  bool allImagesHavePlaneValues() const;
  // Null for a generation-2 file.
  MG3FileSimpleContainer *getContainer() const { return container_.get(); }
  int32_t getMemoryUsage() const { return memoryUsage_; }
  int32_t getStreamUsage() const { return streamUsage_; }

  QVStatusCode createStage(uint32_t index, QVIImageStage *&stage) override;

 protected:
  MrSIDImageStageManager();
  ~MrSIDImageStageManager() override;

  // Lowers automatic memory use to partial when the generation-3 images together need more plane
  // index than kFullMemoryLimit by estimate.
  virtual QVStatusCode finishInitialize();
  virtual QVStatusCode createMG2ImageReader(int32_t imageId, MG2ImageReader *&reader);
  virtual QVStatusCode createMG3ImageReader(int32_t imageId, MG3SingleImageReader *&reader);
  // Whether the container keeps every packet of the file (MG3Container::setKeepsEveryPacket) rather than
  // those that the reads of its images ask about; no read may tell the two apart.
  virtual bool keepsEveryPacket() const { return false; }

 private:
  QVStatusCode readVersion();
  QVStatusCode openContainer();
  QVStatusCode buildImageTable();

  QVIOStreamInf *stream_ = nullptr;
  bool ownsStream_ = false;
  int32_t memoryUsage_ = 0;
  int32_t streamUsage_ = 0;
  uint8_t version_[4] = {};
  std::unique_ptr<MG3FileSimpleContainer> container_;
  std::unique_ptr<ImageRecord[]> records_;
  bool hasMG2_ = false;
  bool hasMG3_ = false;
};

}  // namespace Quovane
