/*
 * Stores each area of interest as items that share a numbered name prefix, and reads them back. A
 * vertex is one position in two parallel arrays, x and y. The scene-based readers and writers are
 * built on getAoi and setAoi, which deal in raw vertices. A rectangle is four vertices in one
 * fixed corner order with inclusive edges, and the writer and the reader of scenes both depend on
 * that order. Adding an area probes for a free index through the reader, and clipping reads an
 * area, changes its vertices and writes it back under the same index.
 */
#include "QVIMetadataAoi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataWriteAccessor.h"

namespace Quovane {

namespace {

const char kAoiPrefix[] = "IMAGE::AOI::";
// Larger than kAreaCount, so a plain range test on the area number also drops items that belong to
// no area.
constexpr uint32_t kNoArea = 0xFFFFFFFFu;
// One more than the largest uint16_t. Loops up to it count in uint32_t, since a uint16_t counter
// would wrap to 0 and never end.
constexpr uint32_t kAreaCount = 65536;

const char kRegionX[] = "REGION::X";
const char kRegionY[] = "REGION::Y";
const char kMethod[] = "METHOD";
const char kWeight[] = "WEIGHT";
const char kMagnification[] = "MAGNIFICATION";
const char kOverlay[] = "REGION::VECTOROVERLAY";
const char kOverlayLayer[] = "REGION::VECTOROVERLAY_LAYER";
const char kName[] = "NAME";
const char kComment[] = "COMMENT";
const char kUrl[] = "URL";

// Room for the prefix, five digits and the longest suffix.
struct AoiItemName {
  // The longest name takes 12 characters of prefix, 5 digits, 2 colons and a 27-character suffix,
  // 46 in all plus the terminator. As a temporary, the object lives until the end of the full
  // expression, so its text may be passed straight into a call but not kept.
  char text[64];
  AoiItemName(uint16_t index, const char *suffix) { formatAoiItemName(text, sizeof text, index, suffix); }
};

// The position in this table is the method number, for writing as well as reading, so reordering
// the entries would change the meaning of stored areas.
const char *const kMethodNames[] = {"weight", "shift inner", "shift outer"};

// The match is exact, including case. Any other text gives -1, and so does the "unknown 7" that
// setAoi writes for method 7.
int32_t methodFromText(const char *text) {
  for (int32_t method = 0; method < 3; ++method)
    if (std::strcmp(text, kMethodNames[method]) == 0) return method;
  return -1;
}

// The tolerance grows with the values, and the 1.0 keeps it from vanishing near zero. Two
// coordinates around 1000 may differ by about 2001 * 5e-7 = 0.001, two around 0 by about 5e-7.
bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= (std::fabs(a) + std::fabs(b) + 1.0) * 5e-7; }

// Absence of an optional item is no error; its output is then null.
QVStatusCode readOptionalText(const QVIMetadataReadAccessor &accessor, uint16_t index, const char *suffix,
                              const char **out) {
  // A null output means the caller does not want this text, so the item is not even looked up.
  if (!out) return QV_STATUS_SUCCESS;
  *out = nullptr;
  const QVStatusCode status = accessor.getScalarAscii(AoiItemName(index, suffix).text, *out);
  return status == QV_STATUS_METADATA_NOT_FOUND ? QV_STATUS_SUCCESS : status;
}

QVStatusCode readVertices(const QVIMetadataReadAccessor &accessor, uint16_t index, const char *suffix,
                          const double *&values, uint32_t &count) {
  const QVStatusCode status = accessor.getVectorFloat64(AoiItemName(index, suffix).text, values, count);
  // An item that is no vector is reported with the same status getAoi uses for x and y vectors of
  // unequal length.
  return status == QV_STATUS_METADATA_NOT_VECTOR ? QV_STATUS_METADATA_WRONG_SHAPE : status;
}

}  // namespace

bool formatAoiItemName(char *buffer, size_t size, uint16_t index, const char *suffix) {
  const int length = std::snprintf(buffer, size, "%s%d::%s", kAoiPrefix, static_cast<int>(index), suffix);
  // snprintf returns the length the full text needs without its terminator, so a length equal to
  // `size` already means the text was cut.
  return length >= 0 && static_cast<size_t>(length) < size;
}

// Parsing stops at the first character that is no digit, so "IMAGE::AOI::12::NAME" gives 12.
uint32_t aoiIndexOfItem(const QVIMetadataItem &item) {
  const size_t prefixLength = sizeof kAoiPrefix - 1;
  if (std::strncmp(item.getName(), kAoiPrefix, prefixLength) != 0) return kNoArea;
  const char *digits = item.getName() + prefixLength;
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise be taken for one from this call.
  errno = 0;
  const long number = std::strtol(digits, &end, 10);
  if (end == digits) return 0;
  // Where long has 32 bits the overflow shows in errno; where it has 64 bits the comparison with
  // the int32_t limits catches it.
  if (errno == ERANGE || number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
    return kNoArea;
  // A negative number wraps to a large one, -5 to 4294967291, which callers drop as beyond
  // kAreaCount.
  return static_cast<uint32_t>(static_cast<int32_t>(number));
}

// Both vertex vectors, the method and the magnification are required, and the first item that
// fails ends the read. Outputs filled before that point keep their new values, so they mean
// something only when the status is a success.
QVStatusCode QVIMetadataReadAccessor::getAoi(uint16_t index, const double *&xs, const double *&ys, uint32_t &count,
                                             double &mag, int32_t &method, double &weight, const char **overlay,
                                             int32_t *layer, const char **name, const char **comment,
                                             const char **url) const {
  uint32_t yCount = 0;
  QVStatusCode status = readVertices(*this, index, kRegionX, xs, count);
  if (status != QV_STATUS_SUCCESS) return status;
  status = readVertices(*this, index, kRegionY, ys, yCount);
  if (status != QV_STATUS_SUCCESS) return status;
  // The vectors are paired by position, so unequal lengths leave some vertex without a partner.
  if (count != yCount) return QV_STATUS_METADATA_WRONG_SHAPE;
  // Callers may rely on at least one vertex after success; getAoiScene dereferences the minimum
  // and maximum without testing for an empty range.
  if (count == 0) return QV_STATUS_FAILURE;
  const char *methodText = nullptr;
  status = getScalarAscii(AoiItemName(index, kMethod).text, methodText);
  if (status != QV_STATUS_SUCCESS) return status;
  status = getScalarFloat64(AoiItemName(index, kMagnification).text, mag);
  if (status != QV_STATUS_SUCCESS) return status;
  method = methodFromText(methodText);
  // Only method 0 has a weight. For the others the output is left untouched, so callers set it
  // beforehand.
  if (method == 0) {
    status = getScalarFloat64(AoiItemName(index, kWeight).text, weight);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  if (overlay) {
    status = readOptionalText(*this, index, kOverlay, overlay);
    if (status != QV_STATUS_SUCCESS) return status;
    if (layer && *layer != -1) {
      *layer = -1;
      status = getScalarSint32(AoiItemName(index, kOverlayLayer).text, *layer);
      if (status != QV_STATUS_SUCCESS && status != QV_STATUS_METADATA_NOT_FOUND) return status;
    }
  }
  status = readOptionalText(*this, index, kName, name);
  if (status != QV_STATUS_SUCCESS) return status;
  status = readOptionalText(*this, index, kComment, comment);
  if (status != QV_STATUS_SUCCESS) return status;
  return readOptionalText(*this, index, kUrl, url);
}

QVStatusCode QVIMetadataReadAccessor::getAoiScene(uint16_t index, QVIScene &scene, int32_t &method, double &weight,
                                                  const char **overlay, int32_t *layer, const char **name,
                                                  const char **comment, const char **url) const {
  const double *xs = nullptr;
  const double *ys = nullptr;
  uint32_t count = 0;
  double mag = 0.0;
  const QVStatusCode status = getAoi(index, xs, ys, count, mag, method, weight, overlay, layer, name, comment, url);
  if (status != QV_STATUS_SUCCESS) return status;
  // The corners must come as upper left, upper right, lower left, lower right, the order
  // setAoiFromScene writes. A rectangle stored in another order, say clockwise, is handled as a
  // polygon below.
  if (count == 4 && nearlyEqual(xs[0], xs[2]) && nearlyEqual(xs[1], xs[3]) && nearlyEqual(ys[0], ys[1]) &&
      nearlyEqual(ys[2], ys[3])) {
    // Both edges belong to the area, hence the 1.0: x from 10 to 19 is 10 wide, not 9.
    scene = QVIScene(xs[0], ys[0], xs[1] - xs[0] + 1.0, ys[2] - ys[0] + 1.0, mag);
    return QV_STATUS_SUCCESS;
  }
  // Any other shape yields its bounding box. The scene is filled even though the status is not a
  // success, so a caller that can live with the box may use it.
  const auto [minX, maxX] = std::minmax_element(xs, xs + count);
  const auto [minY, maxY] = std::minmax_element(ys, ys + count);
  scene = QVIScene(*minX, *minY, *maxX - *minX + 1.0, *maxY - *minY + 1.0, mag);
  return QV_STATUS_AOI_NOT_RECTANGLE;
}

// Indices come in the order their first item appears in the database, not sorted. The array is
// made with new[] and passes to the caller; it is null with a count of 0 when there are no areas
// or memory runs out.
QVStatusCode QVIMetadataReadAccessor::listAoiIndices(uint16_t *&indices, uint32_t &count) const {
  indices = nullptr;
  count = 0;
  std::vector<uint16_t> found;
  try {
    // An area usually has several items, so one flag per possible index keeps it from being listed
    // again.
    std::vector<bool> seen(kAreaCount, false);
    for (uint32_t i = 0; i < read_->getItemCount(); ++i) {
      const QVIMetadataItem *item = nullptr;
      read_->getItemByIndex(i, item);
      const uint32_t area = aoiIndexOfItem(*item);
      if (area >= kAreaCount || seen[area]) continue;
      seen[area] = true;
      found.push_back(static_cast<uint16_t>(area));
    }
  } catch (const std::bad_alloc &) {
    return QV_STATUS_METADATA_ALLOC_FAILED;
  }
  if (found.empty()) return QV_STATUS_SUCCESS;
  indices = new (std::nothrow) uint16_t[found.size()];
  if (!indices) return QV_STATUS_METADATA_ALLOC_FAILED;
  std::copy(found.begin(), found.end(), indices);
  // Set only after the allocation has succeeded, so a failure leaves a count of 0 beside the null
  // array.
  count = static_cast<uint32_t>(found.size());
  return QV_STATUS_SUCCESS;
}

namespace {

// A non-empty text replaces the item, an empty one removes it, a null one leaves it.
QVStatusCode writeOptionalText(QVIMetadataWriteAccessor &accessor, QVIMetadataDatabase &db, uint16_t index,
                               const char *suffix, const char *text) {
  if (!text) return QV_STATUS_SUCCESS;
  const AoiItemName itemName(index, suffix);
  if (*text) return accessor.setScalarAscii(itemName.text, text);
  // The status is dropped because an item that was not there is already in the wanted state.
  db.removeItem(itemName.text);
  return QV_STATUS_SUCCESS;
}

}  // namespace

// The items are written one after another while the status stays a success. A failure stops the
// chain, but the items already written remain, so the area may then be partly updated. A null
// overlay leaves the stored overlay and layer as they are.
QVStatusCode QVIMetadataWriteAccessor::setAoi(uint16_t index, const double *xs, const double *ys, uint32_t count,
                                              double mag, int32_t method, double weight, const char *overlay,
                                              int32_t layer, const char *name, const char *comment, const char *url) {
  if (count == 0) return QV_STATUS_FAILURE;
  char methodText[32];
  // The range test guards the table index; other numbers are kept as text, at most the 19
  // characters of "unknown -2147483648".
  if (method >= 0 && method < 3)
    std::snprintf(methodText, sizeof methodText, "%s", kMethodNames[method]);
  else
    std::snprintf(methodText, sizeof methodText, "unknown %d", static_cast<int>(method));
  QVStatusCode status = setVectorFloat64(AoiItemName(index, kRegionX).text, xs, count);
  if (status == QV_STATUS_SUCCESS) status = setVectorFloat64(AoiItemName(index, kRegionY).text, ys, count);
  if (status == QV_STATUS_SUCCESS) status = setScalarAscii(AoiItemName(index, kMethod).text, methodText);
  if (status == QV_STATUS_SUCCESS) status = setScalarFloat64(AoiItemName(index, kMagnification).text, mag);
  // Written under the same condition under which getAoi reads it.
  if (status == QV_STATUS_SUCCESS && method == 0) status = setScalarFloat64(AoiItemName(index, kWeight).text, weight);
  if (status == QV_STATUS_SUCCESS && overlay) {
    status = setScalarAscii(AoiItemName(index, kOverlay).text, overlay);
    if (status == QV_STATUS_SUCCESS && layer != -1)
      status = setScalarSint32(AoiItemName(index, kOverlayLayer).text, layer);
  }
  if (status == QV_STATUS_SUCCESS) status = writeOptionalText(*this, *write_, index, kName, name);
  if (status == QV_STATUS_SUCCESS) status = writeOptionalText(*this, *write_, index, kComment, comment);
  if (status == QV_STATUS_SUCCESS) status = writeOptionalText(*this, *write_, index, kUrl, url);
  return status;
}

QVStatusCode QVIMetadataWriteAccessor::setAoiFromScene(uint16_t index, const QVIScene &scene, int32_t method,
                                                       double weight, const char *overlay, int32_t layer,
                                                       const char *name, const char *comment, const char *url) {
  const double left = scene.getUpperLeftColInt();
  const double top = scene.getUpperLeftRowInt();
  const double right = scene.getLowerRightColInt();
  const double bottom = scene.getLowerRightRowInt();
  // With left 10, right 19, top 5 and bottom 8 the vertices are (10,5), (19,5), (10,8), (19,8),
  // which getAoiScene recognises as a rectangle 10 wide and 4 high.
  const double xs[] = {left, right, left, right};
  const double ys[] = {top, top, bottom, bottom};
  return setAoi(index, xs, ys, 4, scene.getMag(), method, weight, overlay, layer, name, comment, url);
}

QVStatusCode QVIMetadataWriteAccessor::addAoi(uint16_t &index, const QVIScene &scene, int32_t method, double weight,
                                              const char *overlay, int32_t layer, const char *name, const char *comment,
                                              const char *url) {
  // Only an index without an area is free; a stored polygon is never overwritten.
  for (uint32_t candidate = 0; candidate < kAreaCount; ++candidate) {
    QVIScene existing;
    int32_t existingMethod = 0;
    double existingWeight = 0.0;
    const uint16_t probe = static_cast<uint16_t>(candidate);
    // QV_STATUS_AOI_NOT_RECTANGLE and read errors also count as taken, which is what protects
    // polygons. The null arguments skip the optional items, which do not matter here.
    if (getAoiScene(probe, existing, existingMethod, existingWeight, nullptr, nullptr, nullptr, nullptr, nullptr) !=
        QV_STATUS_METADATA_NOT_FOUND)
      continue;
    // Set before the write, so the caller knows which index was used even when writing fails.
    index = probe;
    return setAoiFromScene(probe, scene, method, weight, overlay, layer, name, comment, url);
  }
  // Reached only when all 65536 indices are taken.
  return QV_STATUS_FAILURE;
}

// Limits the vertices of the stored areas to the scene and makes them relative to its upper left
// corner.
QVStatusCode QVIMetadataWriteAccessor::clipAois(const QVIScene &scene) {
  const double left = scene.getUpperLeftColInt();
  const double top = scene.getUpperLeftRowInt();
  const double right = scene.getLowerRightColInt();
  const double bottom = scene.getLowerRightRowInt();
  for (uint32_t area = 0; area < kAreaCount; ++area) {
    const uint16_t index = static_cast<uint16_t>(area);
    const double *xs = nullptr;
    const double *ys = nullptr;
    uint32_t count = 0;
    double mag = 0.0;
    int32_t method = 0;
    double weight = 0.0;
    // The first index that cannot be read ends the walk with success, so areas numbered after a
    // gap are not visited.
    if (getAoi(index, xs, ys, count, mag, method, weight, nullptr, nullptr, nullptr, nullptr, nullptr) !=
        QV_STATUS_SUCCESS)
      return QV_STATUS_SUCCESS;
    // The results go into vectors of their own, since getAoi hands out the stored values as
    // read-only.
    std::vector<double> clippedX(count);
    std::vector<double> clippedY(count);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
      // Clamp first, then shift. With left 100 and right 199, x values of 50, 150 and 250 become
      // 0, 50 and 99. An area wholly outside collapses onto the nearest edge instead of being
      // removed.
      clippedX[i] = std::min(std::max(xs[i], left), right) - left;
      clippedY[i] = std::min(std::max(ys[i], top), bottom) - top;
      changed = changed || clippedX[i] != xs[i] || clippedY[i] != ys[i];
    }
    // Skips the rewrite when clamping and shifting left each coordinate exactly as it was.
    if (!changed) continue;
    // The null texts and the layer of -1 keep the optional items as stored. Areas rewritten before
    // a failure stay rewritten.
    const QVStatusCode status = setAoi(index, clippedX.data(), clippedY.data(), count, mag, method, weight, nullptr, -1,
                                       nullptr, nullptr, nullptr);
    if (status != QV_STATUS_SUCCESS) return status;
  }
  return QV_STATUS_SUCCESS;
}

}  // namespace Quovane
