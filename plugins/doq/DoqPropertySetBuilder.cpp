#include "DoqPropertySetBuilder.h"

#include <algorithm>
#include <memory>

#include "DoqCorrelation.h"
#include "DoqCorrelationSet.h"
#include "DoqGroupProperties.h"
#include "DoqHeaderReader.h"
#include "DoqValueProperties.h"

namespace {

class Builder {
 public:
  Builder(DoqHeaderReader &reader, DoqPropertySetIterator &set) : header_(reader), set_(set) {}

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
  static const DoqLabel &indexed(int index) { return *doqIndexedLabel(index); }

  template <class List>
  void appendTextList(DoqKeywordId keyword, const DoqLabel &member) {
    int count = 0;
    std::vector<Velim::StringBuffer> texts;
    if (!header_.countRecords(keyword, count) || !header_.collectTexts(keyword, texts, count)) return;
    List list;
    for (const Velim::StringBuffer &text : texts) list.appendProperty(DoqStringProperty(member, text, false));
    set_.appendProperty(list);
  }

  void appendText(DoqKeywordId keyword, int index, bool firstFlag) {
    Velim::StringBuffer text;
    if (header_.getText(keyword, text)) set_.appendProperty(DoqStringProperty(indexed(index), text, firstFlag));
  }

  void appendDate(DoqKeywordId keyword, int index) {
    DoqDate date;
    if (header_.getDate(keyword, date)) set_.appendProperty(DoqDateProperty(indexed(index), date));
  }

  void appendStandardVersion() {
    int major = 0, minor = 0;
    if (header_.getStandardVersion(major, minor)) set_.appendProperty(DoqDateProperty(indexed(13), major, minor));
  }

  void appendCoordinateZone() {
    int zone = 0;
    if (header_.getCoordinateZone(zone)) set_.appendProperty(DoqIntProperty(indexed(17), zone));
  }

  void appendRmse() {
    double rmse = 0;
    if (header_.getRmseXY(rmse)) set_.appendProperty(DoqDoubleProperty(indexed(6), rmse));
  }

  void appendQuadrangle() {
    Velim::StringBuffer name, quadrant;
    DoqLatLong north, south, east, west;
    DoqDate produced;
    if (!header_.getText(DOQ_QUADRANGLE_NAME, name) || !header_.getLatLong(DOQ_NORTH_LATITUDE, north) ||
        !header_.getLatLong(DOQ_SOUTH_LATITUDE, south) || !header_.getLatLong(DOQ_EAST_LONGITUDE, east) ||
        !header_.getLatLong(DOQ_WEST_LONGITUDE, west) || !header_.getDate(DOQ_PRODUCTION_DATE, produced))
      return;
    DoqQuadrangle quadrangle;
    quadrangle.appendProperty(DoqStringProperty(DoqLabels::kQuadrangleName, name, false));
    if (header_.getText(DOQ_QUADRANT, quadrant))
      quadrangle.appendProperty(DoqStringProperty(DoqLabels::kQuadrant, quadrant, false));
    quadrangle.appendProperty(DoqInternalLatLong(DoqLabels::kNorthWestCorner, north, west));
    quadrangle.appendProperty(DoqInternalLatLong(DoqLabels::kSouthEastCorner, south, east));
    quadrangle.appendProperty(DoqDateProperty(indexed(15), produced));
    set_.appendProperty(quadrangle);
  }

  // The datum group of `index` from its datum text, origin and the four corner keywords that follow
  // `northWest` in the keyword table (NW, NE, SE, SW).
  void appendDatum(int index, DoqKeywordId datumKeyword, DoqKeywordId originKeyword, DoqKeywordId northWest) {
    static const DoqLabel *const kCorners[4] = {&DoqLabels::kDatumNorthWest, &DoqLabels::kDatumNorthEast,
                                                &DoqLabels::kDatumSouthEast, &DoqLabels::kDatumSouthWest};
    Velim::StringBuffer datum;
    double x[5], y[5];
    if (!header_.getText(datumKeyword, datum) || !header_.getQuadCorner(originKeyword, x[0], y[0])) return;
    for (int i = 0; i < 4; ++i)
      if (!header_.getQuadCorner(static_cast<DoqKeywordId>(northWest + i), x[i + 1], y[i + 1])) return;
    DoqInternalDatum group(index);
    group.appendProperty(DoqStringProperty(DoqLabels::kDatumName, datum, false));
    group.appendProperty(DoqCoordinatePair(DoqLabels::kDatumOrigin, x[0], y[0]));
    for (int i = 0; i < 4; ++i) group.appendProperty(DoqCoordinatePair(*kCorners[i], x[i + 1], y[i + 1]));
    set_.appendProperty(group);
  }

  void appendSourceImages() {
    int ids = 0, dates = 0;
    std::vector<Velim::StringBuffer> texts;
    std::vector<DoqDate> days;
    if (!header_.countRecords(DOQ_SOURCE_IMAGE_ID, ids) || !header_.countRecords(DOQ_SOURCE_IMAGE_DATE, dates) ||
        !header_.collectTexts(DOQ_SOURCE_IMAGE_ID, texts, ids) || !header_.collectDates(days, dates))
      return;
    DoqInternalImageIdList list;
    for (int i = 0; i < std::max(ids, dates); ++i) {
      DoqImageId image;
      image.appendProperty(DoqStringProperty(DoqLabels::kSourceImageId, texts[std::min(i, ids - 1)], false));
      image.appendProperty(DoqDateProperty(DoqLabels::kSourceImageDate, days[std::min(i, dates - 1)]));
      list.appendProperty(image);
    }
    set_.appendProperty(list);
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
    set_.appendProperty(primary);
    correlations.appendProperty(primary);

    DoqCorrelation secondary(DoqLabels::kSecondaryCorrelation);
    header_.getSecondaryXYOrigin(x, y);
    secondary.place(x, y, rows, columns, resolution, units);
    describe(secondary, DOQ_SECONDARY_HORIZONTAL_DATUM);
    correlations.appendProperty(secondary);
    set_.appendProperty(correlations);
  }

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
