/*
 * Loads the built codec library and takes one product through it from the entry point to the last
 * row of pixels. The codec opens a file, the file a frame, and the frame its properties and rows;
 * the test owns these objects and releases them from the innermost outwards. At the end the same
 * product is rewritten with a faulty band and must be refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "FastProductWriter.h"
#include "PluginLibrary.h"
#include "TempFolder.h"
#include "velimcore/FormatCodecCorrelation.h"
#include "velimcore/FormatCodecPropertySetIterator.h"
#include "velimcore/ImageFormatCodec.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/SubRegionRowIteratorInterface.h"

namespace {

using CodecEntry = Velim::ImageFormatCodec *(*)();

std::string fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// fastcodec.so driven as the host drives it, everything deleted in the host's order.
TEST(FastPlugin, ReadsAProductThroughTheDeliverable) {
  // Declared first and so destroyed last, after the objects whose code lives in the library.
  PluginLibrary plugin(deliverableFolder() + "/fastcodec.so");
  ASSERT_TRUE(plugin.loaded()) << plugin.error();
  const auto entry = reinterpret_cast<CodecEntry>(plugin.symbol("External_Codec_EntryPoint"));
  ASSERT_NE(entry, nullptr);
  std::unique_ptr<Velim::ImageFormatCodec> codec(entry());
  ASSERT_NE(codec, nullptr);
  Velim::StringBuffer name;
  EXPECT_TRUE(codec->getFormatName(name));
  EXPECT_FALSE(name.isZero());

  TempFolder folder;
  fasttest::FastProduct product;
  product.folder = folder.path();
  product.bands = "12";
  const fasttest::WrittenFast written = fasttest::writeFastProduct(product);
  const auto band = Velim::FileSpecifier::fromUtf8(written.bandFiles[1]);
  // A band file, not the header, is handed in, and the codec still finds the whole product with
  // its two frames.
  EXPECT_EQ(codec->identifyFile(band, nullptr), 0);
  std::unique_ptr<Velim::ReadImageFileInterface> file(codec->openReadFile(band, nullptr));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->numFrames(), 2);
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(file->openFrame(1));
  ASSERT_NE(frame, nullptr);

  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(frame->getPropertySet());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->numProperties(), 26);
  std::unique_ptr<Velim::FormatCodecPropertyInterface> placed(frame->openPropertyById(7));
  // The property is created inside the library, so this cast also shows that both sides agree on
  // the type information of the host's class.
  const auto *correlation = dynamic_cast<Velim::FormatCodecCorrelation *>(placed.get());
  ASSERT_NE(correlation, nullptr);
  Velim::StringBuffer description;
  EXPECT_TRUE(correlation->getCoordinateSystemDescription(description));
  EXPECT_EQ(description.utf8(), "UTM zone 12, WGS84");

  std::unique_ptr<Velim::RowIteratorInterface> rows(frame->createRowIterator());
  auto *region = dynamic_cast<Velim::SubRegionRowIteratorInterface *>(rows.get());
  ASSERT_NE(region, nullptr);
  std::string delivered;
  Velim::RowBuffer row(rows->bytesPerRow());
  ASSERT_TRUE(rows->beginRows());
  for (int r = 0; r < rows->numRows(); ++r) {
    ASSERT_TRUE(rows->readRow(row));
    // One byte per pixel is taken, numColumns() from each row, since the buffer is sized by
    // bytesPerRow(). readRow() does not advance; nextRow() does.
    delivered.append(reinterpret_cast<const char *>(row.data()), static_cast<size_t>(rows->numColumns()));
    rows->nextRow();
  }
  rows->endRows();
  EXPECT_EQ(delivered, fileBytes(written.bandFiles[1]));
  rows.reset();
  frame.reset();
  file.reset();

  // With one line per band there is no slack: min(L - 1, 1024) is 0, so a single extra byte makes
  // band 2 invalid. Identifying then gives 3 instead of 0, although band 1 is still good.
  product.sizeDelta = {{'2', 1}};
  product.linesPerBand = 1;
  fasttest::writeFastProduct(product);
  EXPECT_EQ(codec->identifyFile(band, nullptr), 3);
  EXPECT_EQ(codec->openReadFile(band, nullptr), nullptr);
  codec.reset();
}

}  // namespace
