// Writes small sample images with the test writers into a folder and prints, one per line, the path
// of each file the host tool opens.
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "DoqFileWriter.h"
#include "FastProductWriter.h"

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

} // namespace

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
  } catch (const std::exception &error) {
    std::cerr << "make-samples: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
