// The image information of an MG3 Header packet: size, levels, bands, subblock size, sample type and
// range, colour space and transform, the crop region, and the per-subband level table (sizes and
// subblock grids) on which decoding rests, with the subblock geometry and the mapping of rectangles
// between resolution levels.
#pragma once

#include <cstdint>
#include <memory>

#include "QVIOStreamInf.h"
#include "QVStatus.h"
#include "mg3/container/MG3Rect.h"

namespace Quovane {

// One subband: its size and its grid of subblocks.
struct MG3LevelEntry {
  uint32_t width, height;
  uint16_t rows, columns;
};

class MG3ImageInfo {
 public:
  // The subband count and the table index are 8-bit: 4 x 63 + 1 is the most that fits.
  static const uint8_t kMaxLevels = 63;
  // The subblock decoder reads 32 plane records a band; only that count is coherent.
  static const uint8_t kPlanesPerBand = 32;

  // Builds the level table; throws QVUtilException with QV_STATUS_OUT_OF_MEMORY when it cannot be
  // allocated, and with QV_STATUS_MG3_UNSUPPORTED_FORMAT for levels above kMaxLevels or a subblock size
  // of 0, which no table can describe.
  MG3ImageInfo(uint32_t imageIndex, uint32_t width, uint32_t height, uint8_t levels, uint16_t bands,
               uint8_t planesPerBand, uint16_t subblockSize, int32_t sampleType, int32_t minimum, int32_t maximum,
               int32_t colorSpace, int32_t reserved1, int32_t transform, int32_t reserved3, int32_t reserved4,
               uint32_t reserved2);
  MG3ImageInfo(const MG3ImageInfo &other);
  MG3ImageInfo &operator=(const MG3ImageInfo &) = delete;
  ~MG3ImageInfo();

  // The fields as the payload stores them, before any check.
  struct Fields {
    uint32_t width, height, minimum, maximum, reserved2;
    uint8_t levels, planes, precision, colorSpace, reserved1, transform, reserved3, reserved4;
    uint16_t bands, subblockSize;
  };
  // Reads the fields in payload order, unchecked; false for a short read.
  static bool readFields(QVIOStreamInf &stream, Fields &fields);
  // Which of read's checks refuses the fields, in the order read makes them.
  enum Refusal {
    kAccepted,
    kVersion,
    kShortFields,
    kReserved4,
    kImageSize,
    kTooManyLevels,
    kNoBands,
    kNoSubblockSize,
    kOtherPlanesPerBand,
    kTooManySubblocks,
    kColourBands,
    kNoMemory
  };
  // Reads the fields in payload order and makes a new record owned by the caller.
  // QV_STATUS_MG3_READ_FAILED for a short read, version bytes other than (0, 0) or reserved4 outside 1
  // to 5; QV_STATUS_MG3_UNSUPPORTED_FORMAT for a geometry the decoder cannot hold (see checkGeometry);
  // QV_STATUS_MG3_OUT_OF_MEMORY when the record cannot be allocated.
  static QVStatusCode read(QVIOStreamInf &stream, uint8_t versionMajor, uint8_t versionMinor, uint32_t imageIndex,
                           MG3ImageInfo *&out);
  // The same, saying which check refused the fields and what they hold, as far as they were read.
  static QVStatusCode read(QVIOStreamInf &stream, uint8_t versionMajor, uint8_t versionMinor, uint32_t imageIndex,
                           MG3ImageInfo *&out, Fields &fields, Refusal &why);
  bool write(QVIOStreamInf &stream) const;
  bool equals(const MG3ImageInfo &other) const;

  // QV_STATUS_MG3_UNSUPPORTED_FORMAT unless: width and height 1 to 2^31 - 1, levels at most 63, bands
  // and subblock size at least 1, 32 planes per band, and at most 65535 subblocks across and down in
  // every subband.
  static QVStatusCode checkGeometry(uint32_t width, uint32_t height, uint8_t levels, uint16_t bands,
                                    uint8_t planesPerBand, uint16_t subblockSize);
  // The first of checkGeometry's checks that refuses the fields; kAccepted when none does.
  static Refusal geometryRefusal(const Fields &fields);
  // QV_STATUS_MG3_INCONSISTENT_DATA unless the crop region is a non-empty rectangle inside the image at
  // its crop level, and the crop level is at most the image's levels.
  QVStatusCode checkCrop() const;

  uint32_t bytesPerSample() const;

  const MG3LevelEntry &entry(uint8_t subband) const { return table_[subband]; }
  uint32_t subblockIndex(uint8_t subband, uint16_t row, uint16_t column) const {
    return uint32_t(table_[subband].columns) * row + column;
  }
  void subblockPosition(uint8_t subband, uint32_t index, uint16_t &row, uint16_t &column) const {
    const uint32_t columns = table_[subband].columns;
    row = static_cast<uint16_t>(index / columns);
    column = static_cast<uint16_t>(index % columns);
  }
  void subblockSize(uint8_t subband, uint32_t index, uint16_t &width, uint16_t &height) const;
  void subblockRect(uint8_t subband, uint32_t index, MG3Rect &out) const;

  // The rectangle at level L (negative: an enlargement), moved by the crop origin first when addCrop is
  // set. QV_STATUS_MG3_COORDINATE_OVERFLOW when a coordinate leaves 32 bits.
  QVStatusCode mapRect(int32_t level, const MG3Rect &in, bool addCrop, MG3Rect &out) const;
  // The stored image, or with cropMode the crop region, at level L.
  QVStatusCode levelRegion(int32_t level, bool levelIsRelative, bool cropMode, MG3Rect &out) const;
  // The rectangle at level L without crop or clamping; QV_STATUS_MG3_COORDINATE_OVERFLOW on overflow.
  static QVStatusCode scaleRect(int32_t level, const MG3Rect &in, MG3Rect &out);
  // Bits needed to write max(maximum, 0) - min(minimum, 0); 0 when that is 0.
  uint8_t rangeBits() const;

  void setCropRegion(const MG3Rect &region);
  void setCropLevel(uint8_t level);
  void setHasPlaneValues(bool has) { hasPlaneValues_ = has; }
  void setMinimum(int32_t v) { minimum_ = v; }
  void setMaximum(int32_t v) { maximum_ = v; }
  void setPlanesetOrder(int32_t order) { planesetOrder_ = order; }
  void setPlanesetLayout(int32_t layout) { planesetLayout_ = layout; }

  uint32_t getImageIndex() const { return imageIndex_; }
  uint8_t getLevels() const { return levels_; }
  uint32_t getWidth() const { return width_; }
  uint32_t getHeight() const { return height_; }
  uint16_t getSubblockSize() const { return subblockSize_; }
  uint16_t getBands() const { return bands_; }
  uint8_t getPlanesPerBand() const { return planesPerBand_; }
  uint8_t getPrecision() const { return precision_; }
  int32_t getSampleType() const { return sampleType_; }
  int32_t getMinimum() const { return minimum_; }
  int32_t getMaximum() const { return maximum_; }
  int32_t getColorSpace() const { return colorSpace_; }
  int32_t getReserved1() const { return reserved1_; }
  int32_t getTransform() const { return transform_; }
  uint32_t getReserved2() const { return reserved2_; }
  int32_t getReserved3() const { return reserved3_; }
  int32_t getReserved4() const { return reserved4_; }
  uint8_t getSubbandCount() const { return subbandCount_; }
  uint64_t getTotalSubblocks() const { return totalSubblocks_; }
  const MG3Rect &getCropRegion() const { return crop_; }
  uint8_t getCropLevel() const { return cropLevel_; }
  bool isCropSet() const { return cropSet_; }
  bool hasPlaneValues() const { return hasPlaneValues_; }
  int32_t getPlanesetOrder() const { return planesetOrder_; }
  int32_t getPlanesetLayout() const { return planesetLayout_; }

 private:
  void buildLevelTable();
  void updateCropSet();

  uint32_t imageIndex_;
  uint8_t levels_;
  uint32_t width_, height_;
  uint16_t subblockSize_;
  uint16_t bands_;
  uint8_t planesPerBand_;
  uint8_t precision_;
  int32_t sampleType_;
  int32_t minimum_, maximum_;
  int32_t colorSpace_, reserved1_, transform_, reserved3_, reserved4_;
  uint32_t reserved2_;
  uint8_t subbandCount_;
  uint64_t totalSubblocks_;
  std::unique_ptr<MG3LevelEntry[]> table_;
  MG3Rect crop_;
  uint8_t cropLevel_;
  bool cropSet_;
  bool hasPlaneValues_;
  int32_t planesetOrder_;
  int32_t planesetLayout_;
};

// The count of d from 2 upward while 2^d < min(width, height).
uint8_t mg3DefaultLevels(uint32_t width, uint32_t height);

}  // namespace Quovane
