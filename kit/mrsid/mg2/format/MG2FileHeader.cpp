/*
 * Reads, validates and writes the image header: a fixed part, one offset per subband, then
 * optional marked records for the metadata offset and the crop. read() checks the magic, version
 * and layout before it changes a field, then leaves the optional records to readMarkers(), which
 * expects them in the order write() emits them. For writing, initialize() comes first and
 * setCrop() after it, since initialize() discards an earlier crop.
 */
#include "mg2/format/MG2FileHeader.h"

#include <cstring>

#include "interface/MrSIDMagic.h"
#include "QVByteOrder.h"
#include "mg2/format/MG2StreamIO.h"

namespace Quovane {

namespace {

// The size of the stored image along one axis at a level of reduction.
uint32_t sizeAtLevel(uint32_t size, uint32_t level) { return ((size - 1) >> level) + 1; }

}  // namespace

bool MG2FileHeader::isSupportedVersion(uint8_t major, uint8_t minor) {
  return major == 0 || (major == 1 && minor <= 1);
}

// Levels and sizes from a file bound every shift and every per-subband array; out-of-range values
// cannot come from a readable image, so they are refused as unreadable.
bool MG2FileHeader::isValidLayout(uint32_t levels, uint32_t width, uint32_t height) {
  return levels <= MG2Format::kMaxLevels && width >= 1 && height >= 1 && width <= MG2Format::kMaxDimension &&
         height <= MG2Format::kMaxDimension;
}

// The crop is given in samples at its own level, with inclusive edges, so it is compared with the
// image's size there. A 1000-wide image at level 3 is (999 >> 3) + 1 = 125 wide, and right may be
// at most 124. The level is tested first because it serves as the shift count.
bool MG2FileHeader::isValidCrop(const MG2CropRecord &crop) const {
  if (crop.level > levels_) return false;
  return crop.left <= crop.right && crop.right < sizeAtLevel(width_, crop.level) && crop.top <= crop.bottom &&
         crop.bottom < sizeAtLevel(height_, crop.level);
}

// The sizes must already be set and at least 1, or the inclusive edges would wrap.
void MG2FileHeader::setWholeImageCrop() {
  hasCrop_ = false;
  crop_ = MG2CropRecord{0, 0, width_ - 1, height_ - 1, 0};
}

QVStatusCode MG2FileHeader::initialize(uint32_t bands, uint32_t levels, uint32_t width, uint32_t height) {
  if (!isValidLayout(levels, width, height)) return QV_STATUS_MG2_READ_FAILED;
  major_ = 1;
  minor_ = 0;
  revision_ = 1;
  bands_ = bands;
  levels_ = levels;
  width_ = width;
  height_ = height;
  // A zero offset marks a subband without a table, so all of them start out absent until
  // setSubbandOffset() fills them.
  std::memset(subbandOffsets_, 0, sizeof subbandOffsets_);
  metadataOffset_ = 0;
  setWholeImageCrop();
  return QV_STATUS_SUCCESS;
}

// A refused crop changes nothing. An accepted one also moves the version from 1.0.1 to 1.1.0.
QVStatusCode MG2FileHeader::setCrop(const MG2CropRecord &crop) {
  if (!isValidCrop(crop)) return QV_STATUS_MG2_READ_FAILED;
  crop_ = crop;
  hasCrop_ = true;
  major_ = 1;
  minor_ = 1;
  revision_ = 0;
  return QV_STATUS_SUCCESS;
}

void MG2FileHeader::setSubbandOffset(uint32_t subband, uint32_t offset) {
  if (subband < getNumSubbands()) subbandOffsets_[subband] = offset;
}

// An index out of range answers 0, the same as a subband without a table.
uint32_t MG2FileHeader::getSubbandOffset(uint32_t subband) const {
  return subband < getNumSubbands() ? subbandOffsets_[subband] : 0;
}

QVStatusCode MG2FileHeader::read(QVIOStreamInf &stream) {
  // The version takes bytes 4 to 6, and four 32-bit values follow at 7, 11, 15 and 19, which makes
  // 23 bytes.
  uint8_t fixed[23];
  if (!MG2StreamIO::readExact(stream, fixed, sizeof fixed)) return QV_STATUS_MG2_READ_FAILED;
  if (std::memcmp(fixed, kMrSIDMagic, sizeof kMrSIDMagic) != 0) return QV_STATUS_MG2_NOT_MRSID;
  if (!isSupportedVersion(fixed[4], fixed[5])) return QV_STATUS_MG2_UNSUPPORTED_VERSION;
  const uint32_t levels = getUint32(fixed + 11, true);
  const uint32_t width = getUint32(fixed + 15, true);
  const uint32_t height = getUint32(fixed + 19, true);
  // The level limit must hold before getNumSubbands() decides how many offsets are read into the
  // fixed array.
  if (!isValidLayout(levels, width, height)) return QV_STATUS_MG2_READ_FAILED;
  major_ = fixed[4];
  minor_ = fixed[5];
  revision_ = fixed[6];
  bands_ = getUint32(fixed + 7, true);
  levels_ = levels;
  width_ = width;
  height_ = height;
  std::memset(subbandOffsets_, 0, sizeof subbandOffsets_);
  if (!MG2StreamIO::readUint32s(stream, subbandOffsets_, getNumSubbands())) {
    return QV_STATUS_MG2_READ_FAILED;
  }
  return readMarkers(stream);
}

QVStatusCode MG2FileHeader::readMarkers(QVIOStreamInf &stream) {
  // Both records are optional, so the defaults are set first; this also clears what an earlier
  // read left behind.
  metadataOffset_ = 0;
  setWholeImageCrop();
  uint8_t marker[2];
  if (!MG2StreamIO::readExact(stream, marker, 2)) return QV_STATUS_MG2_READ_FAILED;
  // After a record is read, the next two bytes replace the marker, so the crop test below sees
  // either the pair behind the metadata offset or the first pair itself. Two bytes must therefore
  // follow the last record, or the read fails.
  if (marker[0] == MG2Format::kMarkerLead && marker[1] == MG2Format::kMetadataOffsetMarker) {
    if (!MG2StreamIO::readUint32(stream, metadataOffset_) || !MG2StreamIO::readExact(stream, marker, 2)) {
      return QV_STATUS_MG2_READ_FAILED;
    }
  }
  if (marker[0] == MG2Format::kMarkerLead && marker[1] == MG2Format::kCropMarker) {
    uint32_t values[5];
    if (!MG2StreamIO::readUint32s(stream, values, 5) || !MG2StreamIO::readExact(stream, marker, 2)) {
      return QV_STATUS_MG2_READ_FAILED;
    }
    const MG2CropRecord crop{values[0], values[1], values[2], values[3], values[4]};
    if (!isValidCrop(crop)) return QV_STATUS_MG2_READ_FAILED;
    crop_ = crop;
    hasCrop_ = true;
  }
  // Whatever ends the header (FF D3 or the first bytes of data) carries nothing.
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG2FileHeader::write(QVIOStreamInf &stream) const {
  uint8_t fixed[23];
  std::memcpy(fixed, kMrSIDMagic, sizeof kMrSIDMagic);
  fixed[4] = major_;
  fixed[5] = minor_;
  fixed[6] = revision_;
  putUint32(fixed + 7, bands_, true);
  putUint32(fixed + 11, levels_, true);
  putUint32(fixed + 15, width_, true);
  putUint32(fixed + 19, height_, true);
  bool written = MG2StreamIO::writeExact(stream, fixed, sizeof fixed);
  for (uint32_t s = 0; written && s < getNumSubbands(); ++s) {
    written = MG2StreamIO::writeUint32(stream, subbandOffsets_[s]);
  }
  // Zero stands for no metadata, so the record is left out and readMarkers() restores the zero.
  if (written && metadataOffset_ != 0) {
    const uint8_t marker[2] = {MG2Format::kMarkerLead, MG2Format::kMetadataOffsetMarker};
    written = MG2StreamIO::writeExact(stream, marker, 2) && MG2StreamIO::writeUint32(stream, metadataOffset_);
  }
  if (written && hasCrop_) {
    const uint8_t marker[2] = {MG2Format::kMarkerLead, MG2Format::kCropMarker};
    // This order must match the one in which readMarkers() fills the crop record.
    const uint32_t values[5] = {crop_.left, crop_.top, crop_.right, crop_.bottom, crop_.level};
    written = MG2StreamIO::writeExact(stream, marker, 2);
    for (uint32_t i = 0; written && i < 5; ++i) written = MG2StreamIO::writeUint32(stream, values[i]);
  }
  // Nothing is written behind the last record, so the header can be read back only once more data
  // follows it.
  return written ? QV_STATUS_SUCCESS : QV_STATUS_MG2_WRITE_FAILED;
}

}  // namespace Quovane
