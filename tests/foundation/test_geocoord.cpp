/*
 * Checks QVIGeoCoord: copying, tolerant comparison, the pixel-to-map transform and its inverse,
 * scene placements and world files. The small factories change one field of a plain placement, so
 * a table row shows the effect of that field alone. File tests write into a TempFolder and read
 * the result back through the class or as raw text, while parsing tests use a memory stream. The
 * locale test changes process-wide state, so it restores that state before it asserts on its
 * results.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "QVFilePath.h"
#include "QVIGeoCoord.h"
#include "QVIOStreamUtils.h"
#include "QVIScene.h"
#include "TempFolder.h"

using namespace Quovane;

namespace {

// NaN compares unequal even to itself, so rows that hold it expect two identically built
// placements to differ.
const double kNaN = std::nan("");

// The constructor takes x, y, x resolution, y resolution, x rotation, y rotation and WKT, in that
// order.
QVIGeoCoord withX(double x) { return QVIGeoCoord(x, 0, 1, -1, 0, 0, nullptr); }
QVIGeoCoord withXRes(double xres) { return QVIGeoCoord(0, 0, xres, -1, 0, 0, nullptr); }
QVIGeoCoord withXRot(double xrot) { return QVIGeoCoord(0, 0, 1, -1, xrot, 0, nullptr); }
QVIGeoCoord withWkt(const char *wkt) { return QVIGeoCoord(0, 0, 1, -1, 0, 0, wkt); }

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void writeText(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened gives an empty string, so callers can use non-empty text as proof
// that the file exists.
std::string readText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<QVIOStreamInf> memoryStream(const std::string &text) {
  std::unique_ptr<QVIOStreamInf> stream(QVIOStreamUtils::newMemoryStream());
  stream->write(text.data(), static_cast<uint32_t>(text.size()));
  // Writing leaves the position behind the text; without this seek a parser would start at the
  // end.
  stream->seek(0, QV_SEEK_FROM_START);
  return stream;
}

}  // namespace

TEST(GeoCoord, DefaultAndCopies) {
  const QVIGeoCoord geo;
  EXPECT_EQ(geo.getXRes(), 1.0);
  EXPECT_EQ(geo.getYRes(), -1.0);
  EXPECT_EQ(geo.getWKT(), nullptr);
  QVIGeoCoord copy(1, 2, 3, 4, 5, 6, "PROJCS[]");
  QVIGeoCoord assigned;
  assigned = copy;
  // Clearing the source after the assignment shows that the target holds its own copy of the text.
  copy.setWKT(nullptr);
  EXPECT_STREQ(assigned.getWKT(), "PROJCS[]");
  QVIGeoCoord &alias = assigned;
  // Self-assignment: freeing the old WKT before copying it would lose the text.
  assigned = alias;
  assigned.setWKT(assigned.getWKT());  // its own text
  EXPECT_STREQ(assigned.getWKT(), "PROJCS[]");
  double v[6];
  assigned.get(v[0], v[1], v[2], v[3], v[4], v[5]);
  EXPECT_EQ(v[5], 6.0);
}

// Positions pass on a relative or an absolute tolerance: 0.00004 apart at 1000000 is equal,
// although 0.000002 apart at 0 is not. Rotations get no such allowance near zero, so 0 and 1e-300
// differ.
TEST(GeoCoord, TolerantEqualityTable) {
  struct Row {
    const char *label;
    QVIGeoCoord a, b;
    bool equal;
  } rows[] = {
      {"relative position", withX(1000000.0), withX(1000000.00004), true},
      {"absolute position", withX(0.0), withX(0.0000009), true},
      {"position apart", withX(0.0), withX(0.000002), false},
      {"resolution apart", withXRes(1.0), withXRes(1.0000011), false},
      {"resolution within", withXRes(1.0), withXRes(1.0000009), true},
      {"rotation 0 against tiny", withXRot(0.0), withXRot(1e-300), false},
      {"NaN rotation", withXRot(kNaN), withXRot(kNaN), false},
      {"NaN position", withX(kNaN), withX(kNaN), false},
      {"null against empty WKT", withWkt(nullptr), withWkt(""), false},
      {"same WKT", withWkt("GEOGCS[]"), withWkt("GEOGCS[]"), true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(r.a == r.b, r.equal);
    EXPECT_EQ(r.a != r.b, !r.equal);
  }
}

TEST(GeoCoord, PixelToGeoAndBack) {
  // The determinant 2 * -3 - 0.25 * -0.5 = -5.875 is not zero, so the transform can be inverted.
  const QVIGeoCoord geo(500000, 4000000, 2, -3, 0.25, -0.5, nullptr);
  const double points[][2] = {{0, 0}, {10, 20}, {-7.5, 1e4}, {1234.25, 0.5}};
  for (const auto &p : points) {
    double x = 0, y = 0, col = 0, row = 0;
    ASSERT_EQ(geo.pixelToGeo(p[0], p[1], 0.5, x, y), QV_STATUS_SUCCESS);
    // For column 10 and row 20 this is 500000 + (20 + 5) / 0.5 = 500050.
    EXPECT_DOUBLE_EQ(x, 500000 + (p[0] * 2 + p[1] * 0.25) / 0.5);
    ASSERT_EQ(geo.geoToPixel(x, y, 0.5, col, row), QV_STATUS_SUCCESS);
    // Doubles near 4000000 lie about 4.7e-10 apart, so the way back is checked within a tolerance,
    // not exactly.
    EXPECT_NEAR(col, p[0], 1e-9);
    EXPECT_NEAR(row, p[1], 1e-9);
  }
  // With resolutions and rotations of 0 there is no inverse; the call must fail and leave both
  // outputs as they were.
  const QVIGeoCoord flat(0, 0, 0, 0, 0, 0, nullptr);
  double col = 42, row = 43;
  EXPECT_EQ(flat.geoToPixel(1, 1, 1, col, row), QV_STATUS_FAILURE);
  EXPECT_EQ(col, 42.0);
  EXPECT_EQ(row, 43.0);
}

TEST(GeoCoord, SceneGeoCoord) {
  const QVIGeoCoord geo(100, 200, 2, -2, 0.5, 0.25, "W");
  // The scene origin is rounded to whole pixels, 10.4 to 10 and 20.6 to 21, and resolutions and
  // rotations are divided by the magnification: 2 / 0.5 = 4.
  const QVIGeoCoord scene = geo.makeSceneGeoCoord(QVIScene(10.4, 20.6, 5, 5, 0.5));
  double x = 0, y = 0;
  geo.pixelToGeo(10, 21, 0.5, x, y);
  EXPECT_EQ(scene.getX(), x);
  EXPECT_EQ(scene.getY(), y);
  EXPECT_EQ(scene.getXRes(), 4.0);
  EXPECT_EQ(scene.getYRes(), -4.0);
  EXPECT_EQ(scene.getXRot(), 1.0);
  EXPECT_EQ(scene.getYRot(), 0.5);
  EXPECT_STREQ(scene.getWKT(), "W");
}

// The world extension is the first and last letters of the image's extension plus a w, so jpeg
// gives jgw. An extension of one letter, or none, gives xxx.
TEST(WorldFile, ExtensionTable) {
  struct Row {
    const char *image, *extension, *world;
  } rows[] = {
      {"a/image.sid", "sdw", "a/image.sdw"},
      {"image.SID", "SDW", "image.SDW"},
      {"image.tif", "tfw", "image.tfw"},
      {"image.jpeg", "jgw", "image.jgw"},
      {"image.Tif", "Tfw", "image.Tfw"},
      {"image.JPG", "JGW", "image.JGW"},
      {"image.Jpg", "Jgw", "image.Jgw"},
      {"image.a", "xxx", "image.xxx"},
      {"image", "xxx", "image.xxx"},
      // A dot in a folder name is not the image's extension.
      {"dir.old/file", "xxx", "dir.old/file.xxx"},
  };
  TempFolder folder;
  // Writing a world file does not create folders, so both must exist before the rows run.
  std::filesystem::create_directories(folder.file("a"));
  std::filesystem::create_directories(folder.file("dir.old"));
  const QVIGeoCoord geo(1, 2, 3, -4, 0, 0, nullptr);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.image);
    char extension[4] = {};
    ASSERT_EQ(QVIGeoCoord::getWorldFileExtension(QVFilePath(r.image), extension), QV_STATUS_SUCCESS);
    EXPECT_STREQ(extension, r.extension);
    ASSERT_EQ(geo.writeWorldFile(QVFilePath(folder.file(r.image).c_str()), true), QV_STATUS_SUCCESS);
    EXPECT_FALSE(readText(folder.file(r.world)).empty());
  }
  EXPECT_EQ(QVIGeoCoord::getWorldFileExtension(QVFilePath("x.sid"), nullptr), QV_STATUS_NO_EXTENSION);
}

TEST(WorldFile, WriteAndReadBack) {
  TempFolder folder;
  const QVIGeoCoord geo(440720.0, 3751320.0, 60.0, -60.0, 0.125, -0.25, "kept");
  const QVFilePath image(folder.file("scene.tif").c_str());
  ASSERT_EQ(geo.writeWorldFile(image, true), QV_STATUS_SUCCESS);
  // The file order differs from the constructor's: x resolution, x rotation, y rotation, y
  // resolution, x, y, each with 15 decimals.
  EXPECT_EQ(readText(folder.file("scene.tfw")),
            "60.000000000000000\n0.125000000000000\n-0.250000000000000\n-60.000000000000000\n"
            "440720.000000000000000\n3751320.000000000000000\n");
  // A world file carries no WKT and reading keeps the present one, so the text must match
  // beforehand for the comparison to hold.
  QVIGeoCoord back(0, 0, 1, -1, 0, 0, "kept");
  bool found = false;
  ASSERT_EQ(back.readWorldFile(image, true, found), QV_STATUS_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_EQ(back, geo);
  EXPECT_EQ(back.getXRot(), 0.125);  // line 2 is the x rotation
  EXPECT_EQ(back.getYRot(), -0.25);

  // With false the path is the world file itself and no extension is derived.
  const QVFilePath own(folder.file("placement.txt").c_str());
  ASSERT_EQ(geo.writeWorldFile(own, false), QV_STATUS_SUCCESS);
  ASSERT_EQ(back.readWorldFile(own, false, found), QV_STATUS_SUCCESS);
  EXPECT_TRUE(found);

  // A missing file is a success with found set to false, so callers must look at both.
  EXPECT_EQ(back.readWorldFile(QVFilePath(folder.file("missing.sid").c_str()), true, found), QV_STATUS_SUCCESS);
  EXPECT_FALSE(found);
  EXPECT_EQ(geo.writeWorldFile(QVFilePath(folder.file("no/such/dir.tif").c_str()), true),
            QV_STATUS_WORLD_FILE_WRITE_FAILED);
  EXPECT_EQ(QVIGeoCoord(0, 0, kNaN, -1, 0, 0, nullptr).writeWorldFile(own, false), QV_STATUS_WORLD_FILE_WRITE_FAILED);
}

// The stream comes only when asked for and when the file named by the world-file rule exists; a dot in
// a folder name is no extension of the image.
TEST(WorldFile, OpenWorldFileBesideTheImage) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("set.v2"));
  // Each file holds its own name, which tells the opened one. set.xxx is a decoy that would be
  // opened if the dot in set.v2 were taken for an extension.
  for (const char *name : {"scene.sdw", "set.v2/plain.xxx", "set.xxx"}) std::ofstream(folder.file(name)) << name;
  const struct {
    const char *image;
    bool asked;
    const char *opened;  // null: no stream
  } rows[] = {
      {"scene.sid", true, "scene.sdw"},           {"scene.sid", false, nullptr},     {"other.sid", true, nullptr},
      {"set.v2/plain", true, "set.v2/plain.xxx"}, {"set.v2/missing", true, nullptr},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.image);
    std::unique_ptr<QVIOStreamInf> stream(QVFilePath(folder.file(r.image).c_str()).openWorldFile(r.asked));
    ASSERT_EQ(stream != nullptr, r.opened != nullptr);
    if (!stream) continue;
    char text[32] = {};
    stream->read(text, sizeof text - 1);
    EXPECT_STREQ(text, r.opened);
    stream->close();
  }
}

TEST(WorldFile, ParseTable) {
  struct Row {
    const char *label;
    std::string text;
    QVStatusCode status;
  } rows[] = {
      {"any white space", " 2\t0\r\n0\n\n-2  10.5\r\n20", QV_STATUS_SUCCESS},
      {"no final newline", "2\n0\n0\n-2\n10.5\n20", QV_STATUS_SUCCESS},
      {"signs and exponents", "+2e0\n0\n0\n-2\n1.05E1\n+20.", QV_STATUS_SUCCESS},
      {"text after six numbers", "2\n0\n0\n-2\n10.5\n20\nmore", QV_STATUS_SUCCESS},
      {"five numbers", "2\n0\n0\n-2\n10.5\n", QV_STATUS_WORLD_FILE_INVALID},
      {"junk", "2\n0\nzero\n-2\n10.5\n20\n", QV_STATUS_WORLD_FILE_INVALID},
      {"comma decimals", "2,5\n0\n0\n-2\n10,5\n20\n", QV_STATUS_WORLD_FILE_INVALID},
      {"empty", "", QV_STATUS_WORLD_FILE_INVALID},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    QVIGeoCoord geo(7, 8, 9, -9, 0, 0, nullptr);
    // The memory stream holds exactly the text, with no terminator after it.
    std::unique_ptr<QVIOStreamInf> stream = memoryStream(r.text);
    ASSERT_EQ(geo.parseWorldFile(*stream), r.status);
    if (r.status == QV_STATUS_SUCCESS) {
      EXPECT_EQ(geo, QVIGeoCoord(10.5, 20, 2, -2, 0, 0, nullptr));
    } else {
      // A failed parse must change nothing, even where good numbers came first, as in the junk
      // row.
      EXPECT_EQ(geo, QVIGeoCoord(7, 8, 9, -9, 0, 0, nullptr));
    }
  }
  // A stream that is not at its start cannot deliver its whole length: the stream's error is answered.
  std::unique_ptr<QVIOStreamInf> stream = memoryStream("2 0 0 -2 10 20 ");
  // Of the 15 bytes, 13 remain after this seek.
  stream->seek(2, QV_SEEK_FROM_START);
  QVIGeoCoord geo;
  EXPECT_NE(geo.parseWorldFile(*stream), QV_STATUS_SUCCESS);
  EXPECT_EQ(geo, QVIGeoCoord());
}

// Numbers keep their "C" form under a numeric locale that writes decimal commas.
TEST(WorldFile, CommaLocaleChangesNothing) {
  TempFolder folder;
  writeText(folder.file("comma.src"),
            "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\nLC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\n"
            "grouping -1\nEND LC_NUMERIC\n");
  const std::string build = "localedef -c -f ANSI_X3.4-1968 -i " + folder.file("comma.src") + " " +
                            folder.file("comma") + " > /dev/null 2>&1";
  // The exit status is not needed, because setlocale below tells whether a usable locale was made.
  std::system(build.c_str());
  // glibc looks for locales under LOCPATH, so it must be set before setlocale.
  setenv("LOCPATH", folder.path().c_str(), 1);
  if (!std::setlocale(LC_NUMERIC, "comma")) GTEST_SKIP() << "no locale with decimal commas can be made here";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");

  const QVIGeoCoord geo(10.5, 20.25, 0.5, -0.5, 0, 0, nullptr);
  const QVFilePath image(folder.file("image.sid").c_str());
  const QVStatusCode written = geo.writeWorldFile(image, true);
  QVIGeoCoord back;
  bool found = false;
  const QVStatusCode read = back.readWorldFile(image, true, found);
  // The locale goes back before the assertions, since a failed ASSERT leaves the test at once and
  // later tests would inherit decimal commas.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  ASSERT_EQ(written, QV_STATUS_SUCCESS);
  EXPECT_EQ(readText(folder.file("image.sdw")).substr(0, 18), "0.500000000000000\n");
  ASSERT_EQ(read, QV_STATUS_SUCCESS);
  EXPECT_EQ(back, geo);
}
