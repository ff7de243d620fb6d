/*
 * Decodes an image scene by scene, each scene as a run of strips from top to bottom. initialize
 * publishes the image's size, pixel type, value range and magnifications; beginDecode then maps
 * the scene to a rectangle of the stored image at its level and builds a wavelet decoder for it.
 * decodeNextStrip advances stripIndex_ through that rectangle, and endDecode drops the wavelet
 * decoder. The decode base outlives the scenes, and its strips are reused only while the level and
 * the column range stay the same.
 */
#include "mg3/decode/MG3DecoderTool.h"

#include <algorithm>
#include <limits>
#include <new>

#include "QVIGeoCoord.h"
#include "QVIPixel.h"
#include "QVMath.h"
#include "mg3/container/MG3ImageDescription.h"
#include "mg3/transform/Pipe.h"

namespace Quovane {

namespace {

// Negative levels enlarge, so this one gives the upper end of the magnification range.
const int32_t kMaxEnlargementLevel = -127;
const uint32_t kInitialStripHeight = 16;

bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The value held inside the range of the sample type.
template <typename T>
T held(int32_t v) {
  // For uint8_t, 300 becomes 255 and -5 becomes 0, where a bare cast would wrap to 44 and 251.
  return static_cast<T>(
      std::min<int32_t>(std::max<int32_t>(v, std::numeric_limits<T>::min()), std::numeric_limits<T>::max()));
}

}  // namespace

// cacheKeyed_ starts false, so the first scene doesn't match the cache key, whatever its level and
// columns.
MG3DecoderTool::MG3DecoderTool()
    : planeSource_(nullptr),
      levels_(0),
      cropLevel_(0),
      decodeLevel_(0),
      levelWidth_(0),
      levelHeight_(0),
      stripCount_(0),
      stripIndex_(0),
      readStripHeight_(0),
      cacheKeyed_(false),
      endsOnLastRow_(false),
      cacheLevel_(0),
      cacheX0_(0),
      cacheX1_(-1) {}

// Goes from user to used: the wavelet decoder was created with a pointer to the base, and the base
// with a pointer to the client.
MG3DecoderTool::~MG3DecoderTool() {
  wavelet_.reset();
  base_.reset();
  client_.reset();
}

QVStatusCode MG3DecoderTool::initialize(MG3PlaneSource *planeSource, MG3PlaneStoreClient *client) {
  // Taken over before any check, so that the client is freed even when an argument is refused.
  client_.reset(client);
  planeSource_ = planeSource;
  if (!planeSource || !planeSource->getImageInfo() || !planeSource->getImageSource()) return QV_STATUS_NULL_ARGUMENT;
  QVStatusCode status = initFromImage(nullptr);
  if (status == QV_STATUS_SUCCESS) status = describe();
  if (status != QV_STATUS_SUCCESS) return status;
  const MG3ImageInfo &info = *planeSource->getImageInfo();
  crop_ = info.getCropRegion();
  cropLevel_ = info.getCropLevel();
  levels_ = info.getLevels();
  return QV_STATUS_SUCCESS;
}

// Hands the image's properties to the reader base class. The first failing setter's status is kept
// and the later setters are skipped, but an unsupported colour space or sample type is reported
// ahead of a failure to set the dimensions.
QVStatusCode MG3DecoderTool::describe() {
  const MG3ImageInfo &info = *planeSource_->getImageInfo();
  const MG3ImageSource &source = *planeSource_->getImageSource();
  const MG3ImageDescription description(info, source.getProperties());
  QVStatusCode status = setDimensions(source.getPresentedWidth(), source.getPresentedHeight());
  if (description.getColorSpace() == QVI_COLORSPACE_INVALID) return QV_STATUS_UNSUPPORTED_COLORSPACE;
  const QVISampleType type = description.getSampleType();
  if (type == QVI_SAMPLE_INVALID) return QV_STATUS_UNSUPPORTED_DATATYPE;
  const QVIPixel pixel = description.getPixel();
  if (status == QV_STATUS_SUCCESS) status = setPixelProps(pixel);
  const QVIPixel *background = description.getBackgroundPixel();
  if (status == QV_STATUS_SUCCESS && background) status = setBackgroundPixel(background);
  const QVIPixel *noData = description.getNoDataPixel();
  if (status == QV_STATUS_SUCCESS && noData) status = setNoDataPixel(noData);
  QVIGeoCoord geo;
  if (status == QV_STATUS_SUCCESS && description.placeGeoCoord(geo)) status = setGeoCoord(geo);
  if (status != QV_STATUS_SUCCESS) return status;

  // Copies of the image's pixel, so that both already have the sample type and bands that the
  // setters below write to.
  QVIPixel minimum(pixel), maximum(pixel);
  switch (type) {
    case QVI_SAMPLE_UINT8:
      minimum.setSampleValuesUint8(held<uint8_t>(info.getMinimum()));
      maximum.setSampleValuesUint8(held<uint8_t>(info.getMaximum()));
      break;
    case QVI_SAMPLE_SINT8:
      minimum.setSampleValuesSint8(held<int8_t>(info.getMinimum()));
      maximum.setSampleValuesSint8(held<int8_t>(info.getMaximum()));
      break;
    case QVI_SAMPLE_UINT16:
      minimum.setSampleValuesUint16(held<uint16_t>(info.getMinimum()));
      maximum.setSampleValuesUint16(held<uint16_t>(info.getMaximum()));
      break;
    case QVI_SAMPLE_SINT16:
      minimum.setSampleValuesSint16(held<int16_t>(info.getMinimum()));
      maximum.setSampleValuesSint16(held<int16_t>(info.getMaximum()));
      break;
    default:
      return QV_STATUS_UNSUPPORTED_DATATYPE;
  }
  status = setDynamicRange(minimum, maximum);
  // The lower end is the source's coarsest level: 5 levels allow magnifications down to 1/32.
  if (status == QV_STATUS_SUCCESS)
    status = setMagnificationRange(QVMath::levelToMag(source.getNumLevels()), QVMath::levelToMag(kMaxEnlargementLevel));
  if (status == QV_STATUS_SUCCESS) status = setStripHeight(kInitialStripHeight);
  return status;
}

// width and height are left as they were when the level has no size.
QVStatusCode MG3DecoderTool::getSizeAtMagnification(double magnification, int32_t &width, int32_t &height) {
  uint32_t w, h;
  const QVStatusCode status = planeSource_->getImageSource()->getSizeAtLevel(QVMath::magToLevel(magnification), w, h);
  if (status != QV_STATUS_SUCCESS) return status;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return QV_STATUS_SUCCESS;
}

void MG3DecoderTool::setInterruptDelegate(QVIInterruptDelegate *delegate) {
  QVIImageReader::setInterruptDelegate(delegate);
  // Before the first scene there is no base yet; setUpPipeline gives it the current delegate when
  // it makes one.
  if (base_) base_->setInterruptDelegate(delegate);
}

// Sets decodeLevel_, the level's size, levelRect_ and endsOnLastRow_, which the rest of the set-up
// reads. They may already be changed when the scene is refused, which is harmless to decoding
// because beginDecode then leaves no wavelet decoder.
QVStatusCode MG3DecoderTool::levelRegion(const QVIScene &scene) {
  const MG3Rect sceneRect(scene.getUpperLeftColInt(), scene.getUpperLeftRowInt(), scene.getLowerRightColInt(),
                          scene.getLowerRightRowInt());
  const int32_t sceneLevel = QVMath::magToLevel(scene.getMag());
  // Scene levels count from the presented image and decode levels from the stored one: scene level
  // 1 with a crop level of 2 decodes level 3. The sum is 64 bits wide so that an extreme scene
  // level can't overflow it.
  const int64_t level = int64_t(sceneLevel) + cropLevel_;
  if (level > levels_) return QV_STATUS_MG3_BAD_REQUEST;
  const MG3ImageInfo &info = *planeSource_->getImageInfo();
  const int32_t width = static_cast<int32_t>(info.getWidth()), height = static_cast<int32_t>(info.getHeight());
  // A negative level enlarges, and the enlarged side may not fit 32 bits.
  if (QVMath::shiftOverflows(width, int32_t(level)) || QVMath::shiftOverflows(height, int32_t(level)))
    return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  decodeLevel_ = int32_t(level);
  // Sizes round up, so a width of 1001 is 501 at level 1.
  levelWidth_ = QVMath::shiftCeil(width, decodeLevel_);
  levelHeight_ = QVMath::shiftCeil(height, decodeLevel_);

  MG3Rect region;
  const QVStatusCode status = info.levelRegion(sceneLevel, true, true, region);
  if (status != QV_STATUS_SUCCESS) return status;
  // Scene coordinates start at the presented region's corner: with the region at column 100, scene
  // columns 10..19 become 110..119.
  const int64_t x0 = int64_t(sceneRect.x0) + region.x0, y0 = int64_t(sceneRect.y0) + region.y0;
  const int64_t x1 = int64_t(sceneRect.x1) + region.x0, y1 = int64_t(sceneRect.y1) + region.y0;
  if (!fits(x0) || !fits(y0) || !fits(x1) || !fits(y1)) return QV_STATUS_MG3_COORDINATE_OVERFLOW;
  const MG3Rect shiftedScene{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
  levelRect_ = MG3Rect(std::max(shiftedScene.x0, region.x0), std::max(shiftedScene.y0, region.y0),
                       std::min(shiftedScene.x1, region.x1), std::min(shiftedScene.y1, region.y1));
  // A scene that misses the region on one axis only is made empty on both.
  if (levelRect_.x1 < levelRect_.x0 || levelRect_.y1 < levelRect_.y0) levelRect_ = MG3Rect(0, 1, -1, 0);
  endsOnLastRow_ = levelRect_.y1 == region.y1;
  // A scene whose whole pixels reach beyond the region would deliver strips of another shape than its
  // buffers; it is refused rather than clipped.
  const bool inside = !(levelRect_.x1 < levelRect_.x0) && levelRect_ == shiftedScene && levelRect_.x1 < levelWidth_ &&
                      levelRect_.y1 < levelHeight_;
  return inside ? QV_STATUS_SUCCESS : QV_STATUS_MG3_BAD_REQUEST;
}

// A scene level below 0 can still pass when the image has a crop level: -1 with a crop level of 2
// is stored level 1. Levels that would enlarge the stored image, or go past its coarsest, are not
// decoded.
bool MG3DecoderTool::decodesLevel(const MG3ImageInfo &info, int32_t sceneLevel) {
  const int64_t level = int64_t(sceneLevel) + info.getCropLevel();
  if (level < 0 || level > info.getLevels()) return false;
  const int32_t width = static_cast<int32_t>(info.getWidth()), height = static_cast<int32_t>(info.getHeight());
  return Pipe::makesLevel(QVMath::shiftCeil(width, int32_t(level)), QVMath::shiftCeil(height, int32_t(level)));
}

// Counts up from level 1 and stops at the first level that can't be made: if 1 to 3 can and 4
// can't, the answer is 3, whatever comes after.
uint8_t MG3DecoderTool::decodedLevels(const MG3ImageInfo &info, uint8_t levels) {
  uint8_t decoded = 0;
  while (decoded < levels && decodesLevel(info, decoded + 1)) ++decoded;
  return decoded;
}

void MG3DecoderTool::dropWaveletDecoder() {
  if (wavelet_) wavelet_->release();
  wavelet_.reset();
}

// Clears the strips but keeps the base. Without a key the next scene can't take the empty cache
// for its own.
void MG3DecoderTool::dropStrips() {
  if (base_) base_->clearCache();
  cacheKeyed_ = false;
}

// A failed set-up must not leave a wavelet decoder behind, because decodeNextStrip takes its
// presence as the sign of a scene in progress.
QVStatusCode MG3DecoderTool::beginDecode(const QVIScene &scene) {
  const QVStatusCode status = setUpPipeline(scene);
  if (status != QV_STATUS_SUCCESS) dropWaveletDecoder();
  return status;
}

// The order matters: levelRegion supplies the level and rectangle used by everything after it, and
// stale strips are dropped before planScene looks for ones to keep.
QVStatusCode MG3DecoderTool::setUpPipeline(const QVIScene &scene) {
  dropWaveletDecoder();
  QVStatusCode status = levelRegion(scene);
  if (status != QV_STATUS_SUCCESS) return status;
  const MG3ImageInfo &info = *planeSource_->getImageInfo();
  if (!base_) {
    base_.reset(new (std::nothrow) DecodeBase(info, client_.get(), getInterruptDelegate()));
    if (!base_) return QV_STATUS_MG3_OUT_OF_MEMORY;
  }
  // Rows are not part of the key, so a scene further down over the same columns can go on from the
  // strips already decoded.
  if (!cacheKeyed_ || cacheLevel_ != decodeLevel_ || cacheX0_ != levelRect_.x0 || cacheX1_ != levelRect_.x1)
    dropStrips();
  cacheKeyed_ = true;
  cacheLevel_ = decodeLevel_;
  cacheX0_ = levelRect_.x0;
  cacheX1_ = levelRect_.x1;
  if (info.getReserved2() != 0 || info.getReserved3() != 0) return QV_STATUS_MG3_BAD_REQUEST;

  // A header with the widening flag is refused when it is read, so the output type is the stored one.
  const uint8_t synthesis = static_cast<uint8_t>(levels_ - decodeLevel_);
  // The wavelet decoder runs one synthesis step per level between the coarsest and the decode
  // level: 5 levels decoded at level 2 take 3 steps. levelRegion has refused levels above levels_,
  // so the difference isn't negative.
  status = PipelinedWaveletDecoder::create(levelRect_, synthesis, levelHeight_, levelWidth_, info.getBands(),
                                           decodeLevel_, base_.get(), wavelet_);
  if (status != QV_STATUS_SUCCESS) return status;
  base_->planScene(synthesis, decodeLevel_, levelWidth_, levelHeight_, levelRect_);
  wavelet_->setOutputRange(info.getMinimum(), info.getMaximum(), info.getSampleType());
  status = wavelet_->allocateRows();
  // Fixed for the whole scene, as the strip count and each strip's top row are worked out from it.
  // Zero is refused because it divides below.
  readStripHeight_ = getStripHeight();
  if (status == QV_STATUS_SUCCESS && readStripHeight_ == 0) status = QV_STATUS_MG3_BAD_REQUEST;
  if (status == QV_STATUS_SUCCESS) status = wavelet_->begin();
  if (status != QV_STATUS_SUCCESS) return status;
  const int64_t rows = levelRect_.height();
  // Rounds up, so 100 rows in strips of 16 make 7 strips, the last with 4 rows.
  stripCount_ = static_cast<uint32_t>((rows + readStripHeight_ - 1) / readStripHeight_);
  stripIndex_ = 0;
  return QV_STATUS_SUCCESS;
}

// Takes the strip's rows from stripIndex_ and not from the scene passed in, so strips come
// strictly in order. It refuses calls outside a scene or after the last strip.
QVStatusCode MG3DecoderTool::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &) {
  if (!wavelet_ || stripIndex_ >= stripCount_) return QV_STATUS_MG3_BAD_REQUEST;
  const int64_t top = int64_t(levelRect_.y0) + int64_t(stripIndex_) * readStripHeight_;
  // With y0 = 40 and 100 rows in strips of 16, strip 6 starts at 136 and is cut from 151 to the
  // scene's last row, 139.
  const int64_t bottom = std::min<int64_t>(top + readStripHeight_ - 1, levelRect_.y1);
  const MG3Rect stripRect(levelRect_.x0, int32_t(top), levelRect_.x1, int32_t(bottom));
  const QVStatusCode status = wavelet_->decodeStrip(stripRect, buffer);
  if (status != QV_STATUS_SUCCESS) {
    // A failed strip ends the scene: later calls are refused until beginDecode succeeds again.
    dropWaveletDecoder();
    return status;
  }
  ++stripIndex_;
  return QV_STATUS_SUCCESS;
}

// The strips decoded for a scene serve the scene below it over the same columns, as the host's rows
// read an image strip by strip; without them every strip boundary decodes its subblock rows again. No
// scene continues one that ends on the image's last row, so a read that gets there leaves nothing
// decoded behind in an idle file.
QVStatusCode MG3DecoderTool::endDecode() {
  dropWaveletDecoder();
  // levelRegion compared the scene with the presented region's last row at this level, so a
  // cropped image counts as finished at the end of its crop.
  if (endsOnLastRow_) dropStrips();
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
