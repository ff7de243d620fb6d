/*
 * Checks the metadata store from the bottom up: the table that pairs numeric tags with names, the
 * value types and their sizes, the items that hold typed arrays, and the database that keeps items
 * in insertion order under unique names. Values are copied into an item and the item is copied
 * into the database, so neither the caller's buffers nor the item need to outlive the call.
 * Lookups hand out a pointer to the stored item together with a status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QVIMetadataDatabase.h"
#include "QVIMetadataItem.h"
#include "QVIMetadataTag.h"
#include "QVIMetadataType.h"
#include "QVUtilException.h"

using namespace Quovane;

// Checked at compile time, so an enumerator that shifts to another number stops the build.
static_assert(QVI_TAG_IMAGE_X_RESOLUTION == 126 && QVI_TAG_USGS_QUADCOMMENT == 300 && QVI_TAG_IMG_CLASSNAME == 400 &&
                  QVI_TAG_IMAGE_STATISTICS_STANDARD_DEVIATION == 903 && QVI_TAG_IMG_PROJECTION_ZONE == 417 &&
                  QVI_TAG_INVALID == 0,
              "enumerators follow the tag names");

namespace {

// The cast lets tests use numbers without a name, such as 136.
QVIMetadataTag tagOf(int32_t n) { return static_cast<QVIMetadataTag>(n); }

// Names come in index order, so one comparison checks both the content and the order of a
// database.
std::vector<std::string> namesOf(const QVIMetadataDatabase &db) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < db.getItemCount(); ++i) {
    const QVIMetadataItem *item = nullptr;
    EXPECT_EQ(db.getItemByIndex(i, item), QV_STATUS_SUCCESS);
    names.push_back(item->getName());
  }
  return names;
}

// The item must copy the value, because the parameter it points to is gone once this returns.
QVIMetadataItem uint32Item(const char *name, uint32_t value) {
  return QVIMetadataItem(name, QVI_METADATA_UINT32, &value);
}

// A missing item records a failure and gives 0, so the calling test can go on.
uint32_t uint32Of(const QVIMetadataDatabase &db, const char *name) {
  const QVIMetadataItem *item = nullptr;
  EXPECT_EQ(db.getItemByName(name, item), QV_STATUS_SUCCESS);
  uint32_t value = 0;
  if (item) std::memcpy(&value, item->getScalarData(), 4);
  return value;
}

}  // namespace

TEST(MetadataTag, EveryRowRoundTripsInAscendingOrder) {
  int32_t previous = -1;
  int rows = 0;
  // Numbers without a name are skipped. Each name found must lead back to its own number, so two
  // tags cannot share a name.
  for (int32_t tag = 0; tag <= 10000; ++tag) {
    const char *name = metadataNameFromTag(tagOf(tag));
    if (!name) continue;
    ++rows;
    EXPECT_GT(tag, previous);
    previous = tag;
    EXPECT_EQ(metadataTagFromName(name), tag) << name;
  }
  // Adding or removing a named tag changes this count.
  EXPECT_EQ(rows, 88);
}

TEST(MetadataTag, Probes) {
  EXPECT_EQ(metadataTagFromName("IMAGE::WKT"), 137);
  EXPECT_EQ(metadataTagFromName(""), 10000);
  // Lookup is case-sensitive. An unknown or null name gives 1, not QVI_TAG_INVALID, which is 0.
  EXPECT_EQ(metadataTagFromName("image::wkt"), 1);
  EXPECT_EQ(metadataTagFromName(nullptr), 1);
  EXPECT_EQ(metadataNameFromTag(tagOf(136)), nullptr);
  // The trailing colon here and the single colon in the next name belong to the names and must
  // stay as they are.
  EXPECT_STREQ(metadataNameFromTag(QVI_TAG_USGS_QUADCOMMENT), "USGS::QUADCOMMENT:");
  EXPECT_STREQ(metadataNameFromTag(QVI_TAG_IMG_PROJECTION_NAME), "IMG::PROJECTION:NAME");
}

TEST(MetadataType, NamesAndSizes) {
  const char *names[] = {"UINT8",  "SINT8",  "UINT16",  "SINT16",  "UINT32", "SINT32",
                         "UINT64", "SINT64", "FLOAT32", "FLOAT64", "ASCII"};
  // An ASCII element is a pointer to text, so its size is that of a pointer, not of the
  // characters.
  const size_t sizes[] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, sizeof(char *)};
  for (int32_t t = 1; t <= 11; ++t) {
    EXPECT_STREQ(metadataTypeName(static_cast<QVIMetadataType>(t)), names[t - 1]);
    EXPECT_EQ(metadataTypeNumBytes(static_cast<QVIMetadataType>(t)), sizes[t - 1]);
  }
  EXPECT_EQ(metadataTypeName(static_cast<QVIMetadataType>(0)), nullptr);
  EXPECT_EQ(metadataTypeNumBytes(static_cast<QVIMetadataType>(12)), 0u);
}

TEST(MetadataItem, ShapeTable) {
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  const uint32_t twoByThree[] = {2, 3};
  const uint32_t zero[] = {0};
  // The serialized size in these rows is 9 bytes plus 4 per dimension, the name's characters and
  // the data. For the 2-D row that is 9 + 8 + 1 + 6 = 24. One dimension of length 1 counts as both
  // scalar and vector, while an item without dimensions is neither, though it still holds one
  // value.
  struct Row {
    const char *label;
    QVIMetadataItem item;
    bool scalar, vector;
    size_t dataSize;
    uint32_t serialized;
  } rows[] = {
      {"scalar", QVIMetadataItem("A", QVI_METADATA_UINT8, bytes), true, true, 1, 15},
      {"vector", QVIMetadataItem("AB", QVI_METADATA_UINT8, bytes, 3u), false, true, 3, 18},
      {"2-D", QVIMetadataItem("A", QVI_METADATA_UINT8, bytes, 2u, twoByThree), false, false, 6, 24},
      {"no dims", QVIMetadataItem("A", QVI_METADATA_UINT8, bytes, 0u, nullptr), false, false, 1, 11},
      {"dims (0)", QVIMetadataItem("A", QVI_METADATA_UINT8, nullptr, 1u, zero), false, true, 0, 14},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.item.isScalar(), r.scalar);
    EXPECT_EQ(r.item.isVector(), r.vector);
    EXPECT_TRUE(r.item.isArray());
    EXPECT_EQ(r.item.getDataSize(), r.dataSize);
    EXPECT_EQ(r.item.getSerializedSize(), r.serialized);
    EXPECT_EQ(r.item.getScalarData() != nullptr, r.scalar);
    // 77 is a marker: when the item is not a vector, the length must stay untouched.
    uint32_t length = 77;
    const void *vector = r.item.getVectorData(length);
    // An empty vector has no data to point to, so its row passes on the data size instead.
    EXPECT_EQ(vector != nullptr || r.dataSize == 0, r.vector);
    if (!r.vector) {
      EXPECT_EQ(length, 77u);
    }
  }
}

TEST(MetadataItem, AsciiTextsAreDeepCopies) {
  char first[] = "north";
  char second[] = "south";
  const char *texts[] = {first, second};
  QVIMetadataDatabase db;
  {
    const QVIMetadataItem item("USER::KEYWORDS", QVI_METADATA_ASCII, texts, 2u);
    // 4 for the dimension, 14 for the name, 6 for each text with its terminator, and 9 fixed.
    EXPECT_EQ(item.getSerializedSize(), 4u + 14u + 6u + 6u + 9u);
    // The local item dies at the end of this block, so later reads prove that the database has its
    // own copy.
    ASSERT_EQ(db.addItem(item), QV_STATUS_SUCCESS);
  }
  first[0] = 'X';
  const QVIMetadataItem *stored = nullptr;
  ASSERT_EQ(db.getItemByTag(QVI_TAG_USER_KEYWORDS, stored), QV_STATUS_SUCCESS);
  uint32_t length = 0;
  const char *const *values = static_cast<const char *const *>(stored->getVectorData(length));
  ASSERT_EQ(length, 2u);
  EXPECT_STREQ(values[0], "north");
  EXPECT_STREQ(values[1], "south");
  const QVIMetadataItem copy(*stored);
  const char *const *copied = static_cast<const char *const *>(copy.getVectorData(length));
  // A copied item must own its texts; shared pointers would be freed twice.
  EXPECT_NE(copied[0], values[0]);
  EXPECT_STREQ(copied[1], "south");
}

TEST(MetadataItem, RefusesWhatItCannotCopy) {
  // The product of these dimensions is about 7.9e28, far beyond a 64-bit size.
  const uint32_t huge[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  const char *nullText[] = {nullptr};
  struct Row {
    const char *label;
    QVStatusCode status;
    // A plain function pointer accepts only lambdas without captures, so the cases that use the
    // local arrays stand below the table.
    void (*build)();
  } rows[] = {
      {"unknown tag", QV_STATUS_NULL_ARGUMENT,
       [] {
         const uint8_t v = 1;
         QVIMetadataItem(static_cast<QVIMetadataTag>(136), QVI_METADATA_UINT8, &v);
       }},
      {"null values", QV_STATUS_NULL_ARGUMENT, [] { QVIMetadataItem("A", QVI_METADATA_FLOAT64, nullptr); }},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    try {
      r.build();
      ADD_FAILURE() << "no exception";
    } catch (const QVUtilException &e) {
      EXPECT_EQ(e.getStatus(), r.status);
    }
  }
  try {
    // The array also serves as the values and has only 12 bytes, so the size must be refused
    // before anything is copied.
    QVIMetadataItem("A", QVI_METADATA_FLOAT64, huge, 3u, huge);
    ADD_FAILURE() << "no exception";
  } catch (const QVUtilException &e) {
    EXPECT_EQ(e.getStatus(), QV_STATUS_OUT_OF_MEMORY);
  }
  try {
    QVIMetadataItem("A", QVI_METADATA_ASCII, nullText);
    ADD_FAILURE() << "no exception";
  } catch (const QVUtilException &e) {
    EXPECT_EQ(e.getStatus(), QV_STATUS_NULL_ARGUMENT);
  }
}

TEST(MetadataDatabase, AddFindRemoveKeepOrder) {
  QVIMetadataDatabase db;
  ASSERT_EQ(db.addItem(uint32Item("A", 1)), QV_STATUS_SUCCESS);
  ASSERT_EQ(db.addItem(uint32Item("B", 2)), QV_STATUS_SUCCESS);
  ASSERT_EQ(db.addItem(uint32Item("C", 3)), QV_STATUS_SUCCESS);
  EXPECT_EQ(db.addItem(uint32Item("B", 9)), QV_STATUS_METADATA_DUPLICATE);
  // The refused duplicate leaves the stored value at 2.
  EXPECT_EQ(uint32Of(db, "B"), 2u);
  EXPECT_EQ(db.removeItem("B"), QV_STATUS_SUCCESS);
  EXPECT_EQ(db.removeItem("B"), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_EQ(namesOf(db), (std::vector<std::string>{"A", "C"}));

  // Starts as a non-null pointer that is not dereferenced, so the null found later shows that a
  // failed lookup clears it.
  const QVIMetadataItem *item = reinterpret_cast<const QVIMetadataItem *>(&db);
  EXPECT_EQ(db.getItemByIndex(db.getItemCount(), item), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(db.getItemByName(nullptr, item), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_EQ(db.getItemByName("a", item), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_FALSE(db.hasItem(nullptr));
  EXPECT_TRUE(db.hasItem("C"));

  EXPECT_EQ(db.removeAll(), QV_STATUS_SUCCESS);
  EXPECT_EQ(db.getItemCount(), 0u);
  EXPECT_FALSE(db.hasItem("A"));
}

TEST(MetadataDatabase, TagFormsAndUnknownTags) {
  QVIMetadataDatabase db;
  const uint32_t width = 640;
  ASSERT_EQ(db.addItem(QVIMetadataItem(QVI_TAG_IMAGE_WIDTH, QVI_METADATA_UINT32, &width)), QV_STATUS_SUCCESS);
  // An item added by tag is stored under the tag's name, so both forms of lookup find it.
  EXPECT_TRUE(db.hasItem("IMAGE::WIDTH"));
  EXPECT_TRUE(db.hasTag(QVI_TAG_IMAGE_WIDTH));
  EXPECT_FALSE(db.hasTag(tagOf(136)));
  const QVIMetadataItem *item = nullptr;
  EXPECT_EQ(db.getItemByTag(tagOf(136), item), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_EQ(db.removeTag(tagOf(136)), QV_STATUS_METADATA_NOT_FOUND);
  EXPECT_EQ(db.removeTag(QVI_TAG_IMAGE_WIDTH), QV_STATUS_SUCCESS);
  EXPECT_EQ(db.getItemCount(), 0u);
}

TEST(MetadataDatabase, MergeCopyAndSort) {
  QVIMetadataDatabase source;
  for (const char *name : {"IMAGE::WIDTH", "ab", "IMAGE::HEIGHT", "Ab"})
    ASSERT_EQ(source.addItem(uint32Item(name, 7)), QV_STATUS_SUCCESS);

  QVIMetadataDatabase merged;
  EXPECT_EQ(merged.merge(source), QV_STATUS_SUCCESS);
  EXPECT_EQ(namesOf(merged), namesOf(source));
  // Merging with itself meets its own names, so it is refused and the count stays at 4.
  EXPECT_EQ(merged.merge(merged), QV_STATUS_METADATA_DUPLICATE);
  EXPECT_EQ(merged.getItemCount(), 4u);

  // The first pass refuses before anything is added.
  QVIMetadataDatabase partial;
  // The clash is with the last name in source; adding item by item would have stored three others
  // before meeting it.
  ASSERT_EQ(partial.addItem(uint32Item("Ab", 1)), QV_STATUS_SUCCESS);
  EXPECT_EQ(partial.merge(source), QV_STATUS_METADATA_DUPLICATE);
  EXPECT_EQ(partial.getItemCount(), 1u);

  const QVIMetadataDatabase copy(source);
  EXPECT_EQ(namesOf(copy), namesOf(source));
  EXPECT_EQ(copy.getSerializedSize(), source.getSerializedSize());

  merged.sortByName();
  // The order is by character code: upper case sorts before lower case, so ab comes last.
  EXPECT_EQ(namesOf(merged), (std::vector<std::string>{"Ab", "IMAGE::HEIGHT", "IMAGE::WIDTH", "ab"}));
  EXPECT_EQ(uint32Of(merged, "ab"), 7u);
}

TEST(MetadataDatabase, ManyRecordsStoreInLinearTime) {
  QVIMetadataDatabase db;
  for (uint32_t i = 0; i < 50000; ++i) {
    const std::string name = "N" + std::to_string(i);
    // Each round makes a lookup that misses and then an add. Scanning the list for each miss would
    // take about 1.25 billion name comparisons over the loop.
    db.removeItem(name.c_str());
    ASSERT_EQ(db.addItem(uint32Item(name.c_str(), i)), QV_STATUS_SUCCESS);
  }
  EXPECT_EQ(uint32Of(db, "N49999"), 49999u);
}
