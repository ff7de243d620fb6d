/*
 * Turns the records of a DOQ keyword header into a property set. A Builder runs a fixed list of
 * steps; each asks the header reader for its values and appends nothing when one that it requires
 * is absent, so a header with gaps gives a shorter set. Groups are filled member by member before
 * they go into the set. The steps treat a failed read like a missing record, so failure is checked
 * once, on the reader, after the last step.
 */
#include "DoqPropertySetBuilder.h"

#include <algorithm>
#include <memory>

#include "DoqCorrelation.h"
#include "DoqCorrelationSet.h"
#include "DoqGroupProperties.h"
#include "DoqHeaderReader.h"
#include "DoqValueProperties.h"
#include "PropertyAppend.h"

namespace {

class Builder {
 public:
  Builder(DoqHeaderReader &reader, DoqPropertySetIterator &set) : header_(reader), set_(set) {}

  // The order of these calls is the order in which properties are appended, and a lookup that
  // takes the first match, as DoqReadFileFrame's does, depends on it.
  void build() {
    appendTextList<DoqStateList>(DOQ_STATE, DoqLabels::kState);
    appendTextList<DoqNationList>(DOQ_NATION, DoqLabels::kNation);
    appendText(DOQ_IMAGE_SOURCE, 7, false);
    appendQuadrangle();
    appendText(DOQ_AGENCY, 10, false);
    appendText(DOQ_PRODUCER, 11, false);
    appendText(DOQ_PRODUCTION_SYSTEM, 12, false);
    appendDate(DOQ_METADATA_DATE, 14);
    appendDate(DOQ_SOURCE_DEM_DATE, 9);
    appendStandardVersion();
    appendText(DOQ_HORIZONTAL_COORDINATE_SYSTEM, 16, true);
    appendCoordinateZone();
    appendDatum(2, DOQ_HORIZONTAL_DATUM, DOQ_XY_ORIGIN, DOQ_NW_QUAD_CORNER_XY);
    appendSourceImages();
    appendCorrelations();
    appendDatum(3, DOQ_SECONDARY_HORIZONTAL_DATUM, DOQ_SECONDARY_XY_ORIGIN, DOQ_SECONDARY_NW_QUAD_XY);
    appendRmse();
  }

 private:
  // Dereferences the label without a check, so `index` must be 1 to 17; doqIndexedLabel answers
  // null for anything else.
  static const DoqLabel &indexed(int index) { return *doqIndexedLabel(index); }

  // The keyword may occur in several records: they are counted first, and the count is handed to
  // collectTexts. Each text becomes a string property in a new `List`, which is appended as a
  // single property.
  template <class List>
  void appendTextList(DoqKeywordId keyword, const DoqLabel &member) {
    int count = 0;
    std::vector<Velim::StringBuffer> texts;
    if (!header_.countRecords(keyword, count) || !header_.collectTexts(keyword, texts, count)) return;
    List list;
    for (const Velim::StringBuffer &text : texts)
      PluginFrame::appendProperty(list, DoqStringProperty(member, text, false));
    PluginFrame::appendProperty(set_, list);
  }

  void appendText(DoqKeywordId keyword, int index, bool firstFlag) {
    Velim::StringBuffer text;
    if (header_.getText(keyword, text))
      PluginFrame::appendProperty(set_, DoqStringProperty(indexed(index), text, firstFlag));
  }

  void appendDate(DoqKeywordId keyword, int index) {
    DoqDate date;
    if (header_.getDate(keyword, date)) PluginFrame::appendProperty(set_, DoqDateProperty(indexed(index), date));
  }

  void appendStandardVersion() {
    int major = 0, minor = 0;
    if (header_.getStandardVersion(major, minor))
      PluginFrame::appendProperty(set_, DoqDateProperty(indexed(13), major, minor));
  }

  void appendCoordinateZone() {
    int zone = 0;
    if (header_.getCoordinateZone(zone)) PluginFrame::appendProperty(set_, DoqIntProperty(indexed(17), zone));
  }

  void appendRmse() {
    double rmse = 0;
    if (header_.getRmseXY(rmse)) PluginFrame::appendProperty(set_, DoqDoubleProperty(indexed(6), rmse));
  }

  // All or nothing but for the quadrant: the name, the four bounding latitudes and longitudes and
  // the production date must be read, or no quadrangle is appended.
  void appendQuadrangle() {
    Velim::StringBuffer name, quadrant;
    DoqLatLong north, south, east, west;
    DoqDate produced;
    if (!header_.getText(DOQ_QUADRANGLE_NAME, name) || !header_.getLatLong(DOQ_NORTH_LATITUDE, north) ||
        !header_.getLatLong(DOQ_SOUTH_LATITUDE, south) || !header_.getLatLong(DOQ_EAST_LONGITUDE, east) ||
        !header_.getLatLong(DOQ_WEST_LONGITUDE, west) || !header_.getDate(DOQ_PRODUCTION_DATE, produced))
      return;
    DoqQuadrangle quadrangle;
    PluginFrame::appendProperty(quadrangle, DoqStringProperty(DoqLabels::kQuadrangleName, name, false));
    if (header_.getText(DOQ_QUADRANT, quadrant))
      PluginFrame::appendProperty(quadrangle, DoqStringProperty(DoqLabels::kQuadrant, quadrant, false));
    // Two opposite corners give the extent: north pairs with west, south with east.
    PluginFrame::appendProperty(quadrangle, DoqInternalLatLong(DoqLabels::kNorthWestCorner, north, west));
    PluginFrame::appendProperty(quadrangle, DoqInternalLatLong(DoqLabels::kSouthEastCorner, south, east));
    // This member carries the label of indexed property 15, not one with the member index 18.
    PluginFrame::appendProperty(quadrangle, DoqDateProperty(indexed(15), produced));
    PluginFrame::appendProperty(set_, quadrangle);
  }

  // The datum group of `index` from its datum text, origin and the four corner keywords that follow
  // `northWest` in the keyword table (NW, NE, SE, SW).
  void appendDatum(int index, DoqKeywordId datumKeyword, DoqKeywordId originKeyword, DoqKeywordId northWest) {
    // In keyword order, so that kCorners[i] labels the corner read from `northWest` + i;
    // reordering either side alone would put coordinates under the wrong name.
    static const DoqLabel *const kCorners[4] = {&DoqLabels::kDatumNorthWest, &DoqLabels::kDatumNorthEast,
                                                &DoqLabels::kDatumSouthEast, &DoqLabels::kDatumSouthWest};
    Velim::StringBuffer datum;
    // Slot 0 is the origin and slots 1 to 4 are the corners, hence the i + 1 below.
    double x[5], y[5];
    if (!header_.getText(datumKeyword, datum) || !header_.getQuadCorner(originKeyword, x[0], y[0])) return;
    for (int i = 0; i < 4; ++i)
      if (!header_.getQuadCorner(static_cast<DoqKeywordId>(northWest + i), x[i + 1], y[i + 1])) return;
    // Created only once the text and all five points are read, so a datum is never appended in
    // part.
    DoqInternalDatum group(index);
    PluginFrame::appendProperty(group, DoqStringProperty(DoqLabels::kDatumName, datum, false));
    PluginFrame::appendProperty(group, DoqCoordinatePair(DoqLabels::kDatumOrigin, x[0], y[0]));
    for (int i = 0; i < 4; ++i) PluginFrame::appendProperty(group, DoqCoordinatePair(*kCorners[i], x[i + 1], y[i + 1]));
    PluginFrame::appendProperty(set_, group);
  }

  void appendSourceImages() {
    int ids = 0, dates = 0;
    std::vector<Velim::StringBuffer> texts;
    std::vector<DoqDate> days;
    if (!header_.countRecords(DOQ_SOURCE_IMAGE_ID, ids) || !header_.countRecords(DOQ_SOURCE_IMAGE_DATE, dates) ||
        !header_.collectTexts(DOQ_SOURCE_IMAGE_ID, texts, ids) || !header_.collectDates(days, dates))
      return;
    DoqInternalImageIdList list;
    // The shorter list is extended with its last entry. With 3 ids and 1 date the loop runs 3
    // times, and min(i, 0) gives each image that one date.
    for (int i = 0; i < std::max(ids, dates); ++i) {
      DoqImageId image;
      PluginFrame::appendProperty(image,
                                  DoqStringProperty(DoqLabels::kSourceImageId, texts[std::min(i, ids - 1)], false));
      PluginFrame::appendProperty(image, DoqDateProperty(DoqLabels::kSourceImageDate, days[std::min(i, dates - 1)]));
      PluginFrame::appendProperty(list, image);
    }
    PluginFrame::appendProperty(set_, list);
  }

  void appendCorrelations() {
    double resolution = 0, x = 0, y = 0;
    int rows = 0, columns = 0;
    Velim::StringBuffer units;
    if (!header_.getHorizontalResolution(resolution) || !header_.getText(DOQ_HORIZONTAL_UNITS, units) ||
        !header_.getXYOrigin(x, y) || !header_.getSamplesAndLines(rows, columns))
      return;
    DoqCorrelationSet correlations;
    DoqCorrelation primary(DoqLabels::kPrimaryCorrelation);
    primary.place(x, y, rows, columns, resolution, units);
    describe(primary, DOQ_HORIZONTAL_DATUM);
    // The primary correlation is appended twice, on its own and as the first member of the
    // correlation set; the secondary one goes into the correlation set only.
    PluginFrame::appendProperty(set_, primary);
    PluginFrame::appendProperty(correlations, primary);

    DoqCorrelation secondary(DoqLabels::kSecondaryCorrelation);
    // x and y are reused here, so the primary must already be placed. Size, resolution and units
    // are common to both.
    header_.getSecondaryXYOrigin(x, y);
    secondary.place(x, y, rows, columns, resolution, units);
    describe(secondary, DOQ_SECONDARY_HORIZONTAL_DATUM);
    PluginFrame::appendProperty(correlations, secondary);
    PluginFrame::appendProperty(set_, correlations);
  }

  // Datum, system and zone are given together or not at all; the caller appends the correlation in
  // either case.
  void describe(DoqCorrelation &correlation, DoqKeywordId datumKeyword) {
    Velim::StringBuffer datum, system;
    int zone = 0;
    if (header_.getText(datumKeyword, datum) && header_.getText(DOQ_HORIZONTAL_COORDINATE_SYSTEM, system) &&
        header_.getCoordinateZone(zone))
      correlation.describe(datum, system, zone);
  }

  DoqHeaderReader &header_;
  DoqPropertySetIterator &set_;
};

}  // namespace

DoqPropertySetIterator *buildDoqPropertySet(LumenoStreamIo *stream) {
  auto set = std::make_unique<DoqPropertySetIterator>();
  if (stream) {
    DoqHeaderReader reader(stream);
    Builder(reader, *set).build();
    if (reader.readFailed()) return nullptr;
  }
  return set.release();
}
