// Writes small sample images with the test writers into a folder and prints, one per line, the path
// of each file the host tool opens.
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "DoqFileWriter.h"
#include "FastProductWriter.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"

namespace {

// A Landsat FAST product of three 64 x 48 bands; the host opens it by its header.
std::string writeFastSample(const std::filesystem::path &folder) {
  fasttest::FastProduct product;
  product.folder = folder.string();
  product.bands = "123";
  product.pixelsPerLine = 64;
  product.linesPerBand = 48;
  return fasttest::writeFastProduct(product).header;
}

// A USGS DOQ orthophoto of 48 x 64 pixels, grey or RGB, with a full keyword header.
std::string writeDoqSample(const std::filesystem::path &folder, doqtest::PixelKind kind, const char *name) {
  const std::string path = (folder / name).string();
  if (!doqtest::DoqFileWriter::full(48, 64, kind).write(path, doqtest::patternPixels(48, 64, kind)))
    throw std::runtime_error("cannot write " + path);
  return path;
}

// MrSID images of 64 x 48 pixels with two levels: a generation-2 RGB file, and lossless generation-3
// grey files placed with 30 m pixels; one of them names its coordinate system by an EPSG code, which
// the kit turns into a WKT text through GDAL.
std::string writeMrSidSample(const std::filesystem::path &folder, bool generation3, const char *name,
                             uint16_t epsg = 0) {
  const std::string path = (folder / name).string();
  mg3test::LosslessImage image = sidsamples::mg3Sample(64, 48, 1, 8, 2);
  image.record = mg3test::PropertiesRecord{};
  image.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
  if (epsg != 0) image.classical = sidsamples::epsgPlacementBlock(epsg, 440720, 3751320, 30);
  const sidsamples::Bytes bytes =
      generation3 ? mg3test::writeLosslessFile(image) : sidsamples::writeMG2Sample({64, 48, 3, 2, 0});
  if (!sidsamples::writeFile(path, bytes)) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: make-samples OUTDIR\n";
    return 2;
  }
  try {
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out / "fast");
    std::cout << writeFastSample(out / "fast") << '\n';
    std::filesystem::create_directories(out / "doq");
    std::cout << writeDoqSample(out / "doq", doqtest::PixelKind::Grey, "grey.doq") << '\n';
    std::cout << writeDoqSample(out / "doq", doqtest::PixelKind::Rgb, "rgb.doq") << '\n';
    std::filesystem::create_directories(out / "sid");
    std::cout << writeMrSidSample(out / "sid", false, "mg2rgb.sid") << '\n';
    std::cout << writeMrSidSample(out / "sid", true, "mg3grey.sid") << '\n';
    std::cout << writeMrSidSample(out / "sid", true, "mg3utm.sid", 32611) << '\n';
  } catch (const std::exception &error) {
    std::cerr << "make-samples: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
