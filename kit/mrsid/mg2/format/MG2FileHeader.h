// The header of a generation-2 MrSID image: version, bands, levels, size, the offsets of the subband
// tables, the metadata offset and the crop record. Reads it with its marker loop and writes it.
#pragma once

#include <cstdint>

#include "QVIOStreamInf.h"
#include "mg2/format/MG2Format.h"

namespace Quovane {

struct MG2CropRecord {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t right = 0;
  uint32_t bottom = 0;
  uint32_t level = 0;
};

class MG2FileHeader {
 public:
  MG2FileHeader() = default;

  // A new header without crop (version 1.0, revision 1) and with every table offset 0; fails with
  // QV_STATUS_MG2_READ_FAILED for a layout the reader would refuse.
  QVStatusCode initialize(uint32_t bands, uint32_t levels, uint32_t width, uint32_t height);
  // Sets the crop record and moves the version to 1.1, revision 0; QV_STATUS_MG2_READ_FAILED when the
  // rectangle does not lie inside the image at the crop level.
  QVStatusCode setCrop(const MG2CropRecord &crop);
  // Ignored for a subband beyond the layout.
  void setSubbandOffset(uint32_t subband, uint32_t offset);
  void setMetadataOffset(uint32_t offset) { metadataOffset_ = offset; }

  // Parses a header from the stream's current position. QV_STATUS_MG2_READ_FAILED short or inconsistent,
  // QV_STATUS_MG2_NOT_MRSID not "msid", QV_STATUS_MG2_UNSUPPORTED_VERSION a version other than 0.x, 1.0
  // and 1.1.
  QVStatusCode read(QVIOStreamInf &stream);
  // QV_STATUS_MG2_WRITE_FAILED on a short write.
  QVStatusCode write(QVIOStreamInf &stream) const;

  uint8_t getMajor() const { return major_; }
  uint8_t getMinor() const { return minor_; }
  uint8_t getRevision() const { return revision_; }
  uint32_t getNumBands() const { return bands_; }
  uint32_t getNumLevels() const { return levels_; }
  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  uint32_t getNumSubbands() const { return MG2Format::subbandCount(levels_); }
  // 0 for a subband without a table, or beyond the layout.
  uint32_t getSubbandOffset(uint32_t subband) const;
  uint32_t getMetadataOffset() const { return metadataOffset_; }
  bool hasCrop() const { return hasCrop_; }
  // The crop record, or the whole image at level 0 without one.
  const MG2CropRecord &getCrop() const { return crop_; }

  // The presented image: the crop rectangle, with levels - crop level below full size.
  uint32_t getPresentedWidth() const { return crop_.right - crop_.left + 1; }
  uint32_t getPresentedHeight() const { return crop_.bottom - crop_.top + 1; }
  uint32_t getPresentedLevels() const { return levels_ - crop_.level; }

  static bool isSupportedVersion(uint8_t major, uint8_t minor);

 private:
  static constexpr uint32_t kMaxSubbands = MG2Format::subbandCount(MG2Format::kMaxLevels);

  static bool isValidLayout(uint32_t levels, uint32_t width, uint32_t height);
  bool isValidCrop(const MG2CropRecord &crop) const;
  QVStatusCode readMarkers(QVIOStreamInf &stream);
  void setWholeImageCrop();

  uint8_t major_ = 1;
  uint8_t minor_ = 0;
  uint8_t revision_ = 1;
  uint32_t bands_ = 0;
  uint32_t levels_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t subbandOffsets_[kMaxSubbands] = {};
  uint32_t metadataOffset_ = 0;
  bool hasCrop_ = false;
  MG2CropRecord crop_;
};

}  // namespace Quovane
