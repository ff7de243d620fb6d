/*
 * Translates in both directions between metadata tag numbers and item names. One constant table
 * serves both lookups, and each walks it from the top and stops at the first match, so there is no
 * state to set up. The typed metadata accessors use the tag-to-name direction to turn a tag into
 * the name that their database calls take. A row added to the table becomes known to both
 * directions at once.
 */
#include "QVIMetadataTag.h"

#include <cstring>

namespace Quovane {

namespace {

// One pairing of number and name. The pointer refers to a string literal, so a name handed out
// stays valid for the whole run and must not be freed.
struct TagRow {
  int32_t tag;
  const char *name;
};

// Answered for a name that no row has; no row has this number.
constexpr QVIMetadataTag kNoTag = static_cast<QVIMetadataTag>(1);

// In ascending tag order; the end row is searched like any other.
const TagRow kTagTable[] = {
    {0, "(invalid)"},
    {2, "TEST::TestScalar"},
    {3, "TEST::TestVector"},
    {4, "TEST::TestArray"},
    {10, "IMAGE::SOM"},
    {11, "IMAGE::EOM"},
    {100, "IMAGE::INPUT_FORMAT"},
    {101, "IMAGE::CREATION_DATE"},
    {102, "IMAGE::INPUT_NAME"},
    {103, "IMAGE::NO_DATA_VALUE"},
    {104, "IMAGE::INPUT_LUT"},
    {105, "IMAGE::NO_DITHER"},
    {106, "IMAGE::INPUT_FILE_SIZE"},
    {107, "IMAGE::DYNAMIC_RANGE_WINDOW"},
    {108, "IMAGE::DYNAMIC_RANGE_LEVEL"},
    {109, "IMAGE::TARGET_COMPRESSION_RATIO"},
    {110, "IMAGE::COMPRESSION_WEIGHT"},
    {111, "IMAGE::COMPRESSION_KWEIGHT"},
    {112, "IMAGE::COMPRESSION_GAMMA"},
    {113, "IMAGE::WIDTH"},
    {114, "IMAGE::HEIGHT"},
    {115, "IMAGE::COMPRESSION_BLOCK_SIZE"},
    {116, "IMAGE::COLOR_SCHEME"},
    {117, "IMAGE::COMPRESSION_NLEV"},
    {118, "IMAGE::COMPRESSION_VERSION"},
    {119, "IMAGE::DEFAULT_DATA_VALUE"},
    {120, "IMAGE::TRANSPARENT_DATA_VALUE"},
    {124, "IMAGE::XY_ORIGIN"},
    {125, "IMAGE::Z_ORIGIN"},
    {126, "IMAGE::X_RESOLUTION"},
    {127, "IMAGE::Y_RESOLUTION"},
    {128, "IMAGE::Z_RESOLUTION"},
    {129, "IMAGE::X_ROTATION"},
    {130, "IMAGE::BITS_PER_SAMPLE"},
    {131, "IMAGE::HORIZONTAL_UNITS"},
    {132, "IMAGE::VERTICAL_UNITS"},
    {133, "IMAGE::DATA_TYPE"},
    {134, "IMAGE::Z_UNITS"},
    {135, "IMAGE::Y_ROTATION"},
    {137, "IMAGE::WKT"},
    {138, "IMAGE::ENCODING_APPLICATION"},
    {139, "IMAGE::QVI_ESDK_VERSION"},
    {200, "GEO::PCSCitationGeoKey"},
    {201, "GEO::HORIZONTAL_DATUM"},
    {202, "GEO::ModelTypeGeoKey"},
    {203, "GEO::ProjectedCSTypeGeoKey"},
    {204, "GEO::HORIZONTAL_COORDSYSTEMZONE"},
    {300, "USGS::QUADCOMMENT:"},
    {301, "USGS::QUADRECT:"},
    {400, "IMG::CLASSNAME:"},
    {401, "IMG::HORIZONTAL_UNITS"},
    {402, "IMG::TIME_STAMP"},
    {403, "IMG::PROJECTION:NAME"},
    {404, "IMG::PROJECTION:TYPE"},
    {405, "IMG::PROJECTION:PARAMETERS"},
    {406, "IMG::SPHEROID:NAME"},
    {407, "IMG::BYTE_ORDER"},
    {408, "IMG::SPHEROID:SEMI_MAJOR_AXIS"},
    {409, "IMG::SPHEROID:SEMI_MINOR_AXIS"},
    {410, "IMG::SPHEROID:ECCENTRICITY_SQUARED"},
    {411, "IMG::SPHEROID:RADIUS"},
    {412, "IMG::STATISTICS:MEAN"},
    {413, "IMG::STATISTICS:MEDIAN"},
    {414, "IMG::STATISTICS:MODE"},
    {415, "IMG::STATISTICS:STDDEV"},
    {416, "IMG::PROJECTION:NUMBER"},
    {417, "IMG::PROJECTION:ZONE"},
    {500, "ICC::Profile"},
    {501, "PShop::ImageResources"},
    {600, "USER::COMPANY_NAME"},
    {601, "USER::COPYRIGHT"},
    {602, "USER::CREDIT"},
    {603, "USER::SUMMARY"},
    {604, "USER::KEYWORDS"},
    {605, "USER::COMMENTS"},
    {606, "USER::IMAGE_ID"},
    {607, "USER::IMAGING_DATE"},
    {608, "USER::IMAGING_TIME"},
    {609, "USER::SOURCE_DEVICE"},
    {610, "USER::SCAN_INFO"},
    {611, "USER::GEOGRAPHIC_LOCATION"},
    {700, "ASCII::COMMENT"},
    {800, "GDAL::COORDINATE_SYSTEM"},
    {900, "IMAGE::STATISTICS:MIN"},
    {901, "IMAGE::STATISTICS:MAX"},
    {902, "IMAGE::STATISTICS:MEAN"},
    {903, "IMAGE::STATISTICS:STANDARD_DEVIATION"},
    {10000, ""},
};

}  // namespace

// Matches the whole name, case and prefix included: IMAGE::HORIZONTAL_UNITS gives 131, while
// IMG::HORIZONTAL_UNITS gives 401.
QVIMetadataTag metadataTagFromName(const char *name) {
  // strcmp must not be given a null pointer, so a null name is answered like an unknown one.
  if (!name) return kNoTag;
  for (const TagRow &row : kTagTable)
    if (std::strcmp(row.name, name) == 0) return static_cast<QVIMetadataTag>(row.tag);
  return kNoTag;
}

// Tag 113 gives IMAGE::WIDTH. Tag 121, in the gap between 120 and 124, gives null, as does the 1
// that metadataTagFromName answers for an unknown name.
const char *metadataNameFromTag(QVIMetadataTag tag) {
  for (const TagRow &row : kTagTable)
    if (row.tag == tag) return row.name;
  // replaceMetadataItem refuses a null name, so a typed set by a tag without a row ends in
  // QV_STATUS_NULL_ARGUMENT before the database is touched.
  return nullptr;
}

}  // namespace Quovane
