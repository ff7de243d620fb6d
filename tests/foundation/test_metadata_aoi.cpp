/*
 * Checks how areas of interest are kept as items named "IMAGE::AOI::index::..." in a metadata
 * database. Each test fills its own database through QVIMetadataWriteAccessor, then compares what
 * comes back through readArea, getAoiScene or the raw items. Damaged items are made by overwriting
 * or removing single entries after a good setAoi. The later tests cover bounding boxes, the search
 * for a free index, clipping, and reading the index out of an item name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QVIMetadataAoi.h"
#include "QVIMetadataDatabase.h"
#include "QVIMetadataReadAccessor.h"
#include "QVIMetadataWriteAccessor.h"
#include "QVIScene.h"

using namespace Quovane;

namespace {

// Corners of a 20 by 20 square, row by row: (10,20), (29,20), (10,39), (29,39). Coordinates name
// the pixels themselves, so 10 to 29 is 20 pixels wide.
const double kSquareX[] = {10, 29, 10, 29};
const double kSquareY[] = {20, 20, 39, 39};

struct Area {
  const double *xs = nullptr;
  const double *ys = nullptr;
  uint32_t count = 0;
  double mag = 0;
  // Differs from every method the tests expect back, including the -1 given for an unknown one, so
  // a method that was not filled in shows up.
  int32_t method = -2;
  double weight = 0;
  const char *overlay = nullptr;
  // Input as well as output: -1 tells getAoi not to look for a layer.
  int32_t layer = 0;
  const char *name = nullptr;
  const char *comment = nullptr;
  const char *url = nullptr;
};

// Asks for all optional items at once. Since a.layer is read before it is written, an Area that is
// used again carries its last layer into the next call.
QVStatusCode readArea(const QVIMetadataDatabase &db, uint16_t index, Area &a) {
  return QVIMetadataReadAccessor(db).getAoi(index, a.xs, a.ys, a.count, a.mag, a.method, a.weight, &a.overlay, &a.layer,
                                            &a.name, &a.comment, &a.url);
}

}  // namespace

TEST(Aoi, MethodsRoundTrip) {
  struct Row {
    int32_t method;
    // Text expected in the METHOD item. An unlisted number such as 7 is still written, as "unknown
    // 7", but reads back as -1.
    const char *text;
    int32_t readBack;
    bool hasWeight;
  } rows[] = {
      {0, "weight", 0, true}, {1, "shift inner", 1, false}, {2, "shift outer", 2, false}, {7, "unknown 7", -1, false}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    // A new database for each row, so a WEIGHT item can only come from this row's setAoi.
    QVIMetadataDatabase db;
    QVIMetadataWriteAccessor writer(db);
    ASSERT_EQ(writer.setAoi(3, kSquareX, kSquareY, 4, 0.5, r.method, 0.75, nullptr, -1, nullptr, nullptr, nullptr),
              QV_STATUS_SUCCESS);
    const char *stored = nullptr;
    ASSERT_EQ(writer.getScalarAscii("IMAGE::AOI::3::METHOD", stored), QV_STATUS_SUCCESS);
    EXPECT_STREQ(stored, r.text);
    EXPECT_EQ(db.hasItem("IMAGE::AOI::3::WEIGHT"), r.hasWeight);
    Area a;
    ASSERT_EQ(readArea(db, 3, a), QV_STATUS_SUCCESS);
    EXPECT_EQ(a.method, r.readBack);
    EXPECT_EQ(a.count, 4u);
    EXPECT_EQ(a.xs[1], 29.0);
    EXPECT_EQ(a.ys[2], 39.0);
    EXPECT_EQ(a.mag, 0.5);
    if (r.hasWeight) {
      EXPECT_EQ(a.weight, 0.75);
    }
  }
}

TEST(Aoi, OptionalItems) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  ASSERT_EQ(writer.setAoi(0, kSquareX, kSquareY, 4, 1, 1, 0, "roads.shp", 4, "park", "big", "http://x"),
            QV_STATUS_SUCCESS);
  Area a;
  a.layer = 0;  // any value but -1 asks for the layer
  ASSERT_EQ(readArea(db, 0, a), QV_STATUS_SUCCESS);
  EXPECT_STREQ(a.overlay, "roads.shp");
  EXPECT_EQ(a.layer, 4);
  EXPECT_STREQ(a.name, "park");
  EXPECT_STREQ(a.comment, "big");
  EXPECT_STREQ(a.url, "http://x");

  // The stored layer is 4, yet it is not fetched because -1 goes in.
  Area untouched;
  untouched.layer = -1;
  ASSERT_EQ(readArea(db, 0, untouched), QV_STATUS_SUCCESS);
  EXPECT_EQ(untouched.layer, -1);

  // Null leaves an item, empty removes it; a layer is only written with an overlay.
  ASSERT_EQ(writer.setAoi(0, kSquareX, kSquareY, 4, 1, 1, 0, nullptr, 9, "", nullptr, ""), QV_STATUS_SUCCESS);
  EXPECT_FALSE(db.hasItem("IMAGE::AOI::0::NAME"));
  EXPECT_FALSE(db.hasItem("IMAGE::AOI::0::URL"));
  EXPECT_TRUE(db.hasItem("IMAGE::AOI::0::COMMENT"));
  int32_t layer = 0;
  // The second setAoi passed layer 9 without an overlay, so the earlier 4 must still be there.
  ASSERT_EQ(writer.getScalarSint32("IMAGE::AOI::0::REGION::VECTOROVERLAY_LAYER", layer), QV_STATUS_SUCCESS);
  EXPECT_EQ(layer, 4);

  QVIMetadataDatabase plain;
  ASSERT_EQ(
      QVIMetadataWriteAccessor(plain).setAoi(1, kSquareX, kSquareY, 4, 1, 2, 0, "o", -1, nullptr, nullptr, nullptr),
      QV_STATUS_SUCCESS);
  EXPECT_FALSE(plain.hasItem("IMAGE::AOI::1::REGION::VECTOROVERLAY_LAYER"));
  Area b;
  // 5 asks for a layer; with an overlay but no layer item the read still succeeds and answers -1.
  b.layer = 5;
  ASSERT_EQ(readArea(plain, 1, b), QV_STATUS_SUCCESS);
  EXPECT_EQ(b.layer, -1);
  EXPECT_EQ(b.name, nullptr);
}

TEST(Aoi, RefusedAreas) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  EXPECT_EQ(writer.setAoi(0, kSquareX, kSquareY, 0, 1, 0, 1, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_FAILURE);
  // A call with no points must fail before it writes its first item.
  EXPECT_EQ(db.getItemCount(), 0u);
  Area a;
  EXPECT_EQ(readArea(db, 0, a), QV_STATUS_METADATA_NOT_FOUND);

  ASSERT_EQ(writer.setAoi(0, kSquareX, kSquareY, 4, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // Leaves four X values against three Y values, which the reader must refuse.
  ASSERT_EQ(writer.setVectorFloat64("IMAGE::AOI::0::REGION::Y", kSquareY, 3), QV_STATUS_SUCCESS);
  EXPECT_EQ(readArea(db, 0, a), QV_STATUS_METADATA_WRONG_SHAPE);
  ASSERT_EQ(writer.setScalarFloat32("IMAGE::AOI::0::REGION::Y", 1.0f), QV_STATUS_SUCCESS);
  EXPECT_EQ(readArea(db, 0, a), QV_STATUS_METADATA_WRONG_TYPE);
  ASSERT_EQ(writer.setAoi(1, kSquareX, kSquareY, 4, 1, 0, 1, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // Method 0 needs its weight, so the read fails without it; areas with other methods are read
  // without one.
  db.removeItem("IMAGE::AOI::1::WEIGHT");
  EXPECT_EQ(readArea(db, 1, a), QV_STATUS_METADATA_NOT_FOUND);
}

TEST(Aoi, ScenesRectanglesAndBoundingBoxes) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  ASSERT_EQ(writer.setAoi(0, kSquareX, kSquareY, 4, 0.25, 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // Spans x 0 to 10 and y -3 to 5. Both ends count, which gives the 11 by 9 box expected below.
  const double triX[] = {0, 10, 4};
  const double triY[] = {5, 5, -3};
  ASSERT_EQ(writer.setAoi(1, triX, triY, 3, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr), QV_STATUS_SUCCESS);
  QVIScene scene;
  int32_t method = 0;
  double weight = 0;
  EXPECT_EQ(writer.getAoiScene(0, scene, method, weight, nullptr, nullptr, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  EXPECT_EQ(scene, QVIScene(10, 20, 20, 20, 0.25));
  // The status reports that the area is no rectangle, but the scene is still filled with its
  // bounding box.
  EXPECT_EQ(writer.getAoiScene(1, scene, method, weight, nullptr, nullptr, nullptr, nullptr, nullptr),
            QV_STATUS_AOI_NOT_RECTANGLE);
  EXPECT_EQ(scene, QVIScene(0, -3, 11, 9, 1));

  // The corner comes back on whole pixels: 10.4 becomes 10 and 19.6 becomes 20, with the size
  // unchanged.
  ASSERT_EQ(writer.setAoiFromScene(2, QVIScene(10.4, 19.6, 20, 20, 2), 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  EXPECT_EQ(writer.getAoiScene(2, scene, method, weight, nullptr, nullptr, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  EXPECT_EQ(scene, QVIScene(10, 20, 20, 20, 2));
}

TEST(Aoi, AddTakesTheFirstFreeIndexAndStopsWhenNoneIsLeft) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  const double triX[] = {0, 10, 4};
  const double triY[] = {5, 5, -3};
  ASSERT_EQ(writer.setAoi(0, triX, triY, 3, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setAoi(2, kSquareX, kSquareY, 4, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // Output only: the starting 99 has no influence on which index is chosen.
  uint16_t index = 99;
  ASSERT_EQ(writer.addAoi(index, QVIScene(0, 0, 5, 5, 1), 1, 0, nullptr, -1, "first", nullptr, nullptr),
            QV_STATUS_SUCCESS);
  EXPECT_EQ(index, 1);  // the polygon at 0 is kept
  ASSERT_EQ(writer.addAoi(index, QVIScene(0, 0, 5, 5, 1), 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // Index 2 was taken from the start, so the search passes over it.
  EXPECT_EQ(index, 3);

  // Fills every index left up to 65535. The counter is wider than the index because a 16-bit one
  // would wrap to 0 and never end the loop.
  for (uint32_t i = 4; i < 65536; ++i)
    ASSERT_EQ(
        writer.setAoi(static_cast<uint16_t>(i), kSquareX, kSquareY, 4, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
        QV_STATUS_SUCCESS);
  index = 7;
  EXPECT_EQ(writer.addAoi(index, QVIScene(0, 0, 5, 5, 1), 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_FAILURE);
  // A failed call leaves the caller's index alone.
  EXPECT_EQ(index, 7);
}

TEST(Aoi, ClipRewritesOnlyChangedAreas) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  ASSERT_EQ(writer.setAoi(0, kSquareX, kSquareY, 4, 1, 0, 2.5, nullptr, -1, "inside", nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // Reaches past both sides of the 50 pixel wide scene, whose columns are 0 to 49, so -5 becomes 0
  // and 100 becomes 49.
  const double wideX[] = {-5, 100, -5, 100};
  ASSERT_EQ(writer.setAoi(1, wideX, kSquareY, 4, 1, 0, 3.5, nullptr, -1, "wide", nullptr, nullptr), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.clipAois(QVIScene(0, 0, 50, 50, 1)), QV_STATUS_SUCCESS);
  Area a;
  ASSERT_EQ(readArea(db, 0, a), QV_STATUS_SUCCESS);
  EXPECT_EQ(a.xs[0], 10.0);
  EXPECT_STREQ(a.name, "inside");
  ASSERT_EQ(readArea(db, 1, a), QV_STATUS_SUCCESS);
  EXPECT_EQ(a.xs[0], 0.0);
  EXPECT_EQ(a.xs[1], 49.0);
  EXPECT_EQ(a.weight, 3.5);
  EXPECT_STREQ(a.name, "wide");

  // Coordinates become relative to the scene's corner.
  ASSERT_EQ(writer.clipAois(QVIScene(10, 20, 10, 10, 1)), QV_STATUS_SUCCESS);
  ASSERT_EQ(readArea(db, 0, a), QV_STATUS_SUCCESS);
  EXPECT_EQ(a.xs[0], 0.0);
  // The scene covers columns 10 to 19: 29 is cut to 19, and taking off the corner's 10 gives 9. In
  // y, 39 is cut to 29 and less 20 is also 9.
  EXPECT_EQ(a.xs[1], 9.0);
  EXPECT_EQ(a.ys[2], 9.0);
}

TEST(Aoi, IndicesOfItems) {
  QVIMetadataDatabase db;
  QVIMetadataWriteAccessor writer(db);
  // A non-null start value, never dereferenced, which proves that an empty result sets the pointer
  // to null.
  uint16_t *indices = reinterpret_cast<uint16_t *>(&db);
  uint32_t count = 5;
  ASSERT_EQ(writer.listAoiIndices(indices, count), QV_STATUS_SUCCESS);
  EXPECT_EQ(indices, nullptr);
  EXPECT_EQ(count, 0u);

  ASSERT_EQ(writer.setComment("not an area"), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setAoi(7, kSquareX, kSquareY, 4, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setAoi(2, kSquareX, kSquareY, 4, 1, 1, 0, nullptr, -1, nullptr, nullptr, nullptr),
            QV_STATUS_SUCCESS);
  // 70000 does not fit a 16-bit index and -4 is negative, so neither may appear in the list.
  ASSERT_EQ(writer.setScalarUint8("IMAGE::AOI::70000::X", 1), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.setScalarUint8("IMAGE::AOI::-4::X", 1), QV_STATUS_SUCCESS);
  ASSERT_EQ(writer.listAoiIndices(indices, count), QV_STATUS_SUCCESS);
  // The caller owns the returned array and must release it with delete[].
  std::unique_ptr<uint16_t[]> owned(indices);
  ASSERT_EQ(count, 2u);
  // Area 7 was written before area 2, and the list is not sorted. Each index appears once although
  // an area has several items.
  EXPECT_EQ(indices[0], 7);
  EXPECT_EQ(indices[1], 2);

  struct Row {
    const char *name;
    // 0xFFFFFFFF means that the name holds no usable index. It lies outside the 16-bit range, so
    // it can't be mistaken for a real area, while "x" counts as 0.
    uint32_t index;
  } rows[] = {{"IMAGE::AOI::12::NAME", 12},
              {"IMAGE::AOI::x", 0},
              {"IMAGE::WIDTH", 0xFFFFFFFFu},
              {"IMAGE::AOI::-1::X", 0xFFFFFFFFu},
              {"IMAGE::AOI::99999999999::X", 0xFFFFFFFFu}};
  for (const Row &r : rows) {
    // Only gives the item some content; the expected index depends on the name alone.
    const uint8_t v = 0;
    EXPECT_EQ(aoiIndexOfItem(QVIMetadataItem(r.name, QVI_METADATA_UINT8, &v)), r.index) << r.name;
  }
}
