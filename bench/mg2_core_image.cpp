// Writes the MG2 image of the all-core comparison (every_core.sh) and prints the path of its .sid file:
// the pixels of the 1024 x 1024 RGB benchmark image (MG3BenchImage.h) coded as MG2 at about one bit per
// pixel (5 levels, 256 x 256 blocks of 64 x 64 code blocks), with the pixels beside it as .ppm. The folder
// is $MG3_BENCH_DIR (default /tmp/mg3_bench).
// Usage: mg2_core_image [SIDE]   (64 to 8192, default 1024; the memory-limit sweep reads 2048)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MG2TestWriter.h"
#include "MG3BenchImage.h"

int main(int argc, char **argv) {
  char *end = nullptr;
  const long asked = argc == 2 ? std::strtol(argv[1], &end, 10) : 1024;
  if (argc > 2 || (argc == 2 && *end != '\0') || asked < 64 || asked > mg3bench::kLargestSide) {
    std::fprintf(stderr, "usage: mg2_core_image [SIDE]   (SIDE 64 to %d, default 1024)\n", int(mg3bench::kLargestSide));
    return 2;
  }
  const int32_t side = int32_t(asked);
  const std::string base = mg3bench::benchDir() + "/mg2rgb" + std::to_string(side);
  MG2Test::MG2SourceImage image{uint32_t(side), uint32_t(side), {}, 255.0};
  for (uint16_t b = 0; b < 3; ++b) {
    const mg3test::Plane plane = mg3bench::pixels(b, side);
    image.planes.emplace_back(plane.values.begin(), plane.values.end());
  }
  MG2Test::MG2EncodeOptions options;
  options.levels = 5;
  options.q0 = 8.0f;
  options.layout.blockWidth = options.layout.blockHeight = 256;
  options.layout.codeBlockWidth = options.layout.codeBlockHeight = 64;
  options.layout.metadata = MG2Test::mg2Metadata(true);
  const std::vector<uint8_t> file = MG2Test::writeMG2Image(image, options);
  std::ofstream(base + ".sid", std::ios::binary)
      .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
  std::ofstream out(base + ".ppm", std::ios::binary);
  out << "P6\n" << side << " " << side << "\n255\n";
  std::vector<char> row(size_t(side) * 3);
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x)
      for (size_t b = 0; b < 3; ++b) row[size_t(x) * 3 + b] = char(image.planes[b][size_t(y) * side + x]);
    out.write(row.data(), std::streamsize(row.size()));
  }
  if (!out) {
    std::fprintf(stderr, "cannot write %s.sid\n", base.c_str());
    return 1;
  }
  std::printf("%s.sid\n", base.c_str());
  return 0;
}
