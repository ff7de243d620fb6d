/*
 * Reads, checks, holds and writes the image fields of a Header packet, and derives the subband
 * geometry from them. Reading fills plain Fields, tests them in a fixed order and constructs the
 * object only when they pass; both constructors then build the level table. The subblock methods
 * look sizes and grids up in that table, while the rectangle methods shift coordinates using the
 * image size and crop state alone. The crop setters store what they are given, so checkCrop is
 * what tells whether region and level fit the image.
 */
#include "mg3/container/MG3ImageInfo.h"

#include <algorithm>
#include <limits>
#include <new>

#include "QVMath.h"
#include "QVUtilException.h"
#include "mg3/container/MG3BigEndian.h"
#include "mg3/container/MG3Guarded.h"
#include "mg3/container/MG3PlanesetPacket.h"
#include "mg3/container/MG3SampleType.h"
#include "mg3/container/MG3Subbands.h"

namespace Quovane {

namespace {

// MG3LevelEntry holds rows and columns in 16 bits. A count of 65536 would be cut to 0 there, and
// subblockPosition divides by the column count.
const uint16_t kMaxSubblocksAcross = 65535;

bool fitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// value at the given level (rounded down, or up for sizes); false when the result leaves 32 bits.
bool scaled(int64_t value, int32_t level, bool roundUp, int32_t &out) {
  // Image sizes arrive as unsigned 32-bit values and may not fit a signed one, so the range is
  // tested before narrowing.
  if (!fitsInt32(value)) return false;
  const int32_t v = static_cast<int32_t>(value);
  // Zero stays zero at every level, including levels below -31 that the next test refuses for
  // other values.
  if (v == 0) {
    out = 0;
    return true;
  }
  // A negative level enlarges. The -31 bound is tested first so that shiftOverflows is asked only
  // about shifts a 32-bit value can take.
  if (level < 0 && (level < -31 || QVMath::shiftOverflows(v, level))) return false;
  // Beyond 31 every 32-bit value reduces as it does at 31.
  const int32_t l = std::min(level, 31);
  // At level 1 a size of 5 becomes 3, while a coordinate of 5 becomes 2.
  out = roundUp ? QVMath::shiftCeil(v, l) : QVMath::shiftFloor(v, l);
  return true;
}

}  // namespace

// The crop starts as the whole image with inclusive corners: a width of 100 gives x1 = 99. Width
// and height are not tested here, so callers check the geometry beforehand. Precision follows from
// the sample type until read replaces it with the stored byte.
MG3ImageInfo::MG3ImageInfo(uint32_t imageIndex, uint32_t width, uint32_t height, uint8_t levels, uint16_t bands,
                           uint8_t planesPerBand, uint16_t subblockSize, int32_t sampleType, int32_t minimum,
                           int32_t maximum, int32_t colorSpace, int32_t reserved1, int32_t transform, int32_t reserved3,
                           int32_t reserved4, uint32_t reserved2)
    : imageIndex_(imageIndex),
      levels_(levels),
      width_(width),
      height_(height),
      subblockSize_(subblockSize),
      bands_(bands),
      planesPerBand_(planesPerBand),
      precision_(mg3SampleTypeBits(sampleType)),
      sampleType_(sampleType),
      minimum_(minimum),
      maximum_(maximum),
      colorSpace_(colorSpace),
      reserved1_(reserved1),
      transform_(transform),
      reserved3_(reserved3),
      reserved4_(reserved4),
      reserved2_(reserved2),
      subbandCount_(0),
      totalSubblocks_(0),
      crop_(0, 0, static_cast<int32_t>(width - 1), static_cast<int32_t>(height - 1)),
      cropLevel_(0),
      cropSet_(false),
      hasPlaneValues_(false),
      planesetOrder_(MG3PlanesetPacket::kNoOrder),
      planesetLayout_(MG3PlanesetPacket::kNoLayout) {
  buildLevelTable();
}

// The table is uniquely owned, so the copy rebuilds its own from the copied fields and can throw
// as the other constructor does. Precision is copied rather than derived, which keeps a byte that
// read stored.
MG3ImageInfo::MG3ImageInfo(const MG3ImageInfo &o)
    : imageIndex_(o.imageIndex_),
      levels_(o.levels_),
      width_(o.width_),
      height_(o.height_),
      subblockSize_(o.subblockSize_),
      bands_(o.bands_),
      planesPerBand_(o.planesPerBand_),
      precision_(o.precision_),
      sampleType_(o.sampleType_),
      minimum_(o.minimum_),
      maximum_(o.maximum_),
      colorSpace_(o.colorSpace_),
      reserved1_(o.reserved1_),
      transform_(o.transform_),
      reserved3_(o.reserved3_),
      reserved4_(o.reserved4_),
      reserved2_(o.reserved2_),
      subbandCount_(0),
      totalSubblocks_(0),
      crop_(o.crop_),
      cropLevel_(o.cropLevel_),
      cropSet_(o.cropSet_),
      hasPlaneValues_(o.hasPlaneValues_),
      planesetOrder_(o.planesetOrder_),
      planesetLayout_(o.planesetLayout_) {
  buildLevelTable();
}

MG3ImageInfo::~MG3ImageInfo() {}

// Splits the image once per level, finest first. Low halves round up and high halves round down,
// so the two add up to their parent: a 5 x 4 image with one level gives high parts of 2 x 2, 3 x 2
// and 2 x 2 and a low part of 3 x 2.
void MG3ImageInfo::buildLevelTable() {
  // Both tests must precede the rest: the subband count is narrowed to 8 bits and the subblock
  // size is a divisor.
  if (levels_ > kMaxLevels || subblockSize_ == 0) throw QVUtilException(QV_STATUS_MG3_UNSUPPORTED_FORMAT);
  subbandCount_ = static_cast<uint8_t>(MG3Subbands::count(levels_));
  table_.reset(new (std::nothrow) MG3LevelEntry[subbandCount_]);
  if (!table_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  uint32_t w = width_, h = height_;
  for (int32_t n = levels_; n >= 1; --n) {
    table_[MG3Subbands::of(n, MG3Subbands::kHighXY)] = {w >> 1, h >> 1, 0, 0};
    table_[MG3Subbands::of(n, MG3Subbands::kHighY)] = {(w + 1) >> 1, h >> 1, 0, 0};
    table_[MG3Subbands::of(n, MG3Subbands::kHighX)] = {w >> 1, (h + 1) >> 1, 0, 0};
    table_[MG3Subbands::of(n, MG3Subbands::kResidual)] = {(w + 1) >> 1, (h + 1) >> 1, 0, 0};
    w = (w + 1) >> 1;
    h = (h + 1) >> 1;
  }
  // Entry 0 is what remains after the last halving, or the whole image when there are no levels.
  table_[0] = {w, h, 0, 0};
  totalSubblocks_ = 0;
  const uint32_t s = subblockSize_;
  for (int i = 0; i < subbandCount_; ++i) {
    MG3LevelEntry &e = table_[i];
    // Rounds up so that a partial subblock counts: 100 samples in subblocks of 64 make 2. A
    // subband of height or width 0, such as the high part of a one-sample side, gets a count of 0
    // and adds nothing to the total.
    e.rows = static_cast<uint16_t>((uint64_t(e.height) + s - 1) / s);
    e.columns = static_cast<uint16_t>((uint64_t(e.width) + s - 1) / s);
    // Widened first, because 65535 x 65535 does not fit a signed 32-bit int.
    totalSubblocks_ += uint64_t(e.rows) * e.columns;
  }
}

QVStatusCode MG3ImageInfo::checkGeometry(uint32_t width, uint32_t height, uint8_t levels, uint16_t bands,
                                         uint8_t planesPerBand, uint16_t subblockSize) {
  // Fields not set here stay zero; geometryRefusal does not look at them.
  Fields f = {};
  f.width = width;
  f.height = height;
  f.levels = levels;
  f.bands = bands;
  f.planes = planesPerBand;
  f.subblockSize = subblockSize;
  return geometryRefusal(f) == kAccepted ? QV_STATUS_SUCCESS : QV_STATUS_MG3_UNSUPPORTED_FORMAT;
}

MG3ImageInfo::Refusal MG3ImageInfo::geometryRefusal(const Fields &f) {
  // Crop corners and scaled sizes are signed 32-bit values, which sets the limit for a side.
  const uint32_t maxSide = std::numeric_limits<int32_t>::max();
  if (f.width == 0 || f.height == 0 || f.width > maxSide || f.height > maxSide) return kImageSize;
  if (f.levels > kMaxLevels) return kTooManyLevels;
  if (f.bands == 0) return kNoBands;
  if (f.subblockSize == 0) return kNoSubblockSize;
  if (f.planes != kPlanesPerBand) return kOtherPlanesPerBand;
  // The largest subbands are the finest level's low band (or the image itself without levels).
  const uint64_t widest = f.levels ? (uint64_t(f.width) + 1) >> 1 : f.width;
  const uint64_t tallest = f.levels ? (uint64_t(f.height) + 1) >> 1 : f.height;
  // With one level and subblocks of 64, a width of 8388480 halves to 4194240 and makes exactly
  // 65535 subblocks; one sample more is refused.
  if ((widest + f.subblockSize - 1) / f.subblockSize > kMaxSubblocksAcross ||
      (tallest + f.subblockSize - 1) / f.subblockSize > kMaxSubblocksAcross)
    return kTooManySubblocks;
  return kAccepted;
}

QVStatusCode MG3ImageInfo::checkCrop() const {
  int32_t widthAtLevel, heightAtLevel;
  // The crop region is measured at the crop level, so the image is reduced to that level first: a
  // width of 101 at crop level 1 is 51, and x1 may be at most 50.
  if (cropLevel_ > levels_ || !scaled(width_, cropLevel_, true, widthAtLevel) ||
      !scaled(height_, cropLevel_, true, heightAtLevel))
    return QV_STATUS_MG3_INCONSISTENT_DATA;
  const bool inside = crop_.x0 >= 0 && crop_.y0 >= 0 && crop_.x0 <= crop_.x1 && crop_.y0 <= crop_.y1 &&
                      crop_.x1 < widthAtLevel && crop_.y1 < heightAtLevel;
  return inside ? QV_STATUS_SUCCESS : QV_STATUS_MG3_INCONSISTENT_DATA;
}

// The && chain runs left to right, so its order is the payload order, and it stops at the first
// field that cannot be read. write must keep the same order.
bool MG3ImageInfo::readFields(QVIOStreamInf &stream, Fields &f) {
  using namespace MG3BigEndian;
  return readU32(stream, f.width) && readU32(stream, f.height) && readU8(stream, f.levels) &&
         readU16(stream, f.bands) && readU8(stream, f.planes) && readU16(stream, f.subblockSize) &&
         readU8(stream, f.precision) && readU32(stream, f.minimum) && readU32(stream, f.maximum) &&
         readU8(stream, f.colorSpace) && readU8(stream, f.reserved1) && readU8(stream, f.transform) &&
         readU32(stream, f.reserved2) && readU8(stream, f.reserved3) && readU8(stream, f.reserved4);
}

QVStatusCode MG3ImageInfo::read(QVIOStreamInf &stream, uint8_t versionMajor, uint8_t versionMinor, uint32_t imageIndex,
                                MG3ImageInfo *&out) {
  Fields fields;
  Refusal why;
  return read(stream, versionMajor, versionMinor, imageIndex, out, fields, why);
}

QVStatusCode MG3ImageInfo::read(QVIOStreamInf &stream, uint8_t versionMajor, uint8_t versionMinor, uint32_t imageIndex,
                                MG3ImageInfo *&out, Fields &f, Refusal &why) {
  // Cleared before any check, so that a refusal leaves a null record and zeros in the fields not
  // reached.
  out = nullptr;
  f = Fields();
  // The reason is set ahead of each check, so an early return already carries the right one.
  why = kVersion;
  if (versionMajor != 0 || versionMinor != 0) return QV_STATUS_MG3_READ_FAILED;
  why = kShortFields;
  if (!readFields(stream, f)) return QV_STATUS_MG3_READ_FAILED;
  why = kReserved4;
  if (f.reserved4 < 1 || f.reserved4 > 5) return QV_STATUS_MG3_READ_FAILED;
  // This has to pass before construction, since the constructor narrows sizes and subblock counts
  // without testing them.
  why = geometryRefusal(f);
  if (why != kAccepted) return QV_STATUS_MG3_UNSUPPORTED_FORMAT;
  // Grey, RGB and CMYK have their own band counts; an image of another count could be opened but its
  // pixels never delivered.
  const uint8_t colourBands = mg3ColorSpaceNumBands(f.colorSpace);
  why = kColourBands;
  // A count of 0 from the colour space sets no requirement, and any number of bands passes.
  if (colourBands != 0 && colourBands != f.bands) return QV_STATUS_MG3_INCONSISTENT_DATA;
  // The record builds its level table, and throws what refuses it: memory, or levels and a subblock size
  // that the checks above refuse first.
  const QVStatusCode made = mg3Guarded([&]() -> QVStatusCode {
    // Minimum and maximum are read as raw 32-bit patterns and reinterpreted as signed, so
    // 0xFFFFFFFF becomes -1.
    out = new (std::nothrow) MG3ImageInfo(imageIndex, f.width, f.height, f.levels, f.bands, f.planes, f.subblockSize,
                                          mg3SampleTypeFromBits(f.precision), static_cast<int32_t>(f.minimum),
                                          static_cast<int32_t>(f.maximum), f.colorSpace, f.reserved1, f.transform,
                                          f.reserved3, f.reserved4, f.reserved2);
    return out ? QV_STATUS_SUCCESS : QV_STATUS_MG3_OUT_OF_MEMORY;
  });
  if (made != QV_STATUS_SUCCESS) {
    out = nullptr;
    why = made == QV_STATUS_MG3_OUT_OF_MEMORY ? kNoMemory : f.levels > kMaxLevels ? kTooManyLevels : kNoSubblockSize;
    return made;
  }
  why = kAccepted;
  // The stored byte stays as read, also for a byte that names no sample type.
  out->precision_ = f.precision;
  return QV_STATUS_SUCCESS;
}

// Writes precision_ itself, not a value derived from the sample type, so a record that was read
// gives back the same byte. The crop, the plane-value flag and the planeset codes are not part of
// this payload.
bool MG3ImageInfo::write(QVIOStreamInf &stream) const {
  using namespace MG3BigEndian;
  return writeU32(stream, width_) && writeU32(stream, height_) && writeU8(stream, levels_) &&
         writeU16(stream, bands_) && writeU8(stream, planesPerBand_) && writeU16(stream, subblockSize_) &&
         writeU8(stream, precision_) && writeU32(stream, static_cast<uint32_t>(minimum_)) &&
         writeU32(stream, static_cast<uint32_t>(maximum_)) && writeU8(stream, static_cast<uint8_t>(colorSpace_)) &&
         writeU8(stream, static_cast<uint8_t>(reserved1_)) && writeU8(stream, static_cast<uint8_t>(transform_)) &&
         writeU32(stream, reserved2_) && writeU8(stream, static_cast<uint8_t>(reserved3_)) &&
         writeU8(stream, static_cast<uint8_t>(reserved4_));
}

// The table and the subblock total are left out because they follow from the size, levels and
// subblock size compared here. The image index counts, so equal images at different indexes
// differ.
bool MG3ImageInfo::equals(const MG3ImageInfo &o) const {
  return imageIndex_ == o.imageIndex_ && width_ == o.width_ && height_ == o.height_ && levels_ == o.levels_ &&
         bands_ == o.bands_ && planesPerBand_ == o.planesPerBand_ && subblockSize_ == o.subblockSize_ &&
         subbandCount_ == o.subbandCount_ && minimum_ == o.minimum_ && maximum_ == o.maximum_ &&
         colorSpace_ == o.colorSpace_ && reserved1_ == o.reserved1_ && transform_ == o.transform_ &&
         reserved3_ == o.reserved3_ && reserved4_ == o.reserved4_ && reserved2_ == o.reserved2_ &&
         sampleType_ == o.sampleType_ && precision_ == o.precision_ && crop_ == o.crop_ && cropSet_ == o.cropSet_ &&
         cropLevel_ == o.cropLevel_ && hasPlaneValues_ == o.hasPlaneValues_ && planesetOrder_ == o.planesetOrder_ &&
         planesetLayout_ == o.planesetLayout_;
}

uint32_t MG3ImageInfo::bytesPerSample() const { return mg3SampleTypeBytes(sampleType_); }

// Subblocks are full size except in the last column and row, which take what is left: in a subband
// 100 wide with size 64, column 1 is 36 wide. The index is not checked, and the subband must have
// at least one column.
void MG3ImageInfo::subblockSize(uint8_t subband, uint32_t index, uint16_t &width, uint16_t &height) const {
  uint16_t row, column;
  subblockPosition(subband, index, row, column);
  const MG3LevelEntry &e = table_[subband];
  const uint32_t s = subblockSize_;
  width = static_cast<uint16_t>(column + 1u == e.columns ? e.width - column * s : s);
  height = static_cast<uint16_t>(row + 1u == e.rows ? e.height - row * s : s);
}

void MG3ImageInfo::subblockRect(uint8_t subband, uint32_t index, MG3Rect &out) const {
  uint16_t row, column;
  subblockPosition(subband, index, row, column);
  const MG3LevelEntry &e = table_[subband];
  const uint32_t s = subblockSize_;
  const uint32_t x0 = column * s, y0 = row * s;
  // Corners are inclusive and in the subband's own coordinates; column 1 of that 100-wide subband
  // spans 64 to 99.
  out = MG3Rect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(std::min(x0 + s, e.width) - 1),
                static_cast<int32_t>(std::min(y0 + s, e.height) - 1));
}

// Rounds the origin down and the size up, then derives the far corner from both, so the resulting
// size does not depend on position: x from 3 to 6 at level 1 gives origin 1, width 2 and so 1 to
// 2. The output is written only on success.
QVStatusCode MG3ImageInfo::scaleRect(int32_t level, const MG3Rect &in, MG3Rect &out) {
  if (level == 0) {
    out = in;
    return QV_STATUS_SUCCESS;
  }
  int32_t x0, y0, w, h;
  if (!scaled(in.x0, level, false, x0) || !scaled(in.y0, level, false, y0) || !scaled(in.width(), level, true, w) ||
      !scaled(in.height(), level, true, h))
    return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  // Summed in 64 bits, since origin and size can each be near the 32-bit limit.
  const int64_t x1 = int64_t(x0) + w - 1, y1 = int64_t(y0) + h - 1;
  if (!fitsInt32(x1) || !fitsInt32(y1)) return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  out = MG3Rect(x0, y0, static_cast<int32_t>(x1), static_cast<int32_t>(y1));
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3ImageInfo::mapRect(int32_t level, const MG3Rect &in, bool addCrop, MG3Rect &out) const {
  MG3Rect r = in;
  int32_t clampLevel = level;
  if (addCrop) {
    const int64_t x0 = int64_t(in.x0) + crop_.x0, y0 = int64_t(in.y0) + crop_.y0;
    const int64_t x1 = int64_t(in.x1) + crop_.x0, y1 = int64_t(in.y1) + crop_.y0;
    if (!fitsInt32(x0) || !fitsInt32(y0) || !fitsInt32(x1) || !fitsInt32(y1)) return QV_STATUS_MG3_COORDINATE_OVERFLOW;
    r = MG3Rect(static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1));
    // A cropped rectangle is already in crop-level coordinates, so the image edge to clamp against
    // lies at the sum of both levels: crop level 2 enlarged by level -1 is compared with the image
    // at level 1.
    clampLevel = level + cropLevel_;
  }
  MG3Rect result;
  const QVStatusCode status = scaleRect(level, r, result);
  if (status != QV_STATUS_SUCCESS) return status;
  if (level < 0) {
    // An enlargement ends at the image's edge at that level; a limit beyond 32 bits clamps nothing.
    int32_t limit;
    // Undoes the rounding of the earlier reduction. A width of 5 is 3 at crop level 1; enlarging
    // that by level -1 gives 6, and x1 = 5 is pulled back to 4.
    if (scaled(width_, clampLevel, true, limit) && result.x1 >= limit) result.x1 = limit - 1;
    if (scaled(height_, clampLevel, true, limit) && result.y1 >= limit) result.y1 = limit - 1;
  }
  out = result;
  return QV_STATUS_SUCCESS;
}

QVStatusCode MG3ImageInfo::levelRegion(int32_t level, bool levelIsRelative, bool cropMode, MG3Rect &out) const {
  if (cropMode) {
    // Starts at 0, 0 because mapRect adds the crop origin; passing the crop region itself would
    // add it twice.
    const MG3Rect start(0, 0, crop_.x1 - crop_.x0, crop_.y1 - crop_.y0);
    // mapRect wants a level counted from the crop level here, so an absolute level 3 with crop
    // level 1 maps by 2.
    return mapRect(levelIsRelative ? level : level - cropLevel_, start, true, out);
  }
  const MG3Rect start(0, 0, static_cast<int32_t>(width_ - 1), static_cast<int32_t>(height_ - 1));
  // The start is the stored image at level 0, so a relative level has the crop level added
  // instead.
  return mapRect(levelIsRelative ? level + cropLevel_ : level, start, false, out);
}

uint8_t MG3ImageInfo::rangeBits() const {
  // Zero is always drawn into the range: 10 to 200 spans 200 and needs 8 bits, -5 to 10 spans 15
  // and needs 4. The 64-bit difference holds even the full signed range, which needs 32.
  uint64_t span = uint64_t(int64_t(std::max(maximum_, 0)) - std::min(minimum_, 0));
  uint8_t bits = 0;
  for (; span != 0; span >>= 1) ++bits;
  return bits;
}

void MG3ImageInfo::setCropRegion(const MG3Rect &region) {
  crop_ = region;
  updateCropSet();
}

void MG3ImageInfo::setCropLevel(uint8_t level) {
  cropLevel_ = level;
  updateCropSet();
}

// Both setters call this, so the flag is true whenever region or level differs from the whole
// image at level 0. The comparison is in 64 bits because x1 + 1 can leave 32.
void MG3ImageInfo::updateCropSet() {
  cropSet_ = cropLevel_ != 0 || crop_.x0 != 0 || crop_.y0 != 0 || int64_t(width_) != int64_t(crop_.x1) + 1 ||
             int64_t(height_) != int64_t(crop_.y1) + 1;
}

uint8_t mg3DefaultLevels(uint32_t width, uint32_t height) {
  const uint64_t side = std::min(width, height);
  uint8_t levels = 0;
  // A shorter side of 600 counts d from 2 to 9, as 512 is below 600, and gives 8 levels; a side of
  // 4 or less gives 0. The 64-bit shift matters for sides above 2^31, where d reaches 32.
  for (unsigned d = 2; (uint64_t(1) << d) < side; ++d) ++levels;
  return levels;
}

}  // namespace Quovane
