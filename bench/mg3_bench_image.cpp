// Writes one square benchmark image (MG3BenchImage.h) for the peer comparison and reading scripts and
// prints the path of its .sid file; its pixels lie beside it as .ppm (rgb) or .pgm (grey).
// Usage: mg3_bench_image rgb|grey SIDE [LEVELS SUBBLOCK LAYOUT ORDER [ramp]]   (the folder is
// $MG3_BENCH_DIR, default /tmp/mg3_bench; the format defaults to 3 levels, subblock size 64, layout 2,
// order 1, and the pixels to smooth structure with noise; ramp takes those of the host tool's samples)
#include <cstdio>
#include <cstring>

#include "BenchArgument.h"
#include "MG3BenchImage.h"

int main(int argc, char **argv) {
  const bool rgb = argc >= 3 && std::strcmp(argv[1], "rgb") == 0;
  const bool grey = argc >= 3 && std::strcmp(argv[1], "grey") == 0;
  const long side = argc >= 3 ? benchargs::number(argv[2], 64, mg3bench::kLargestSide) : -1;
  mg3bench::Format format;
  bool valid = (rgb || grey) && side > 0 && (argc == 3 || argc == 7 || argc == 8);
  if (valid && argc >= 7) {
    const long levels = benchargs::number(argv[3], 0, 12), subblock = benchargs::number(argv[4], 8, 1024);
    const long layout = benchargs::number(argv[5], 0, 2), order = benchargs::number(argv[6], 1, 5);
    valid = levels >= 0 && subblock > 0 && (layout == 0 || layout == 2) && (order == 1 || order == 5);
    format.levels = uint8_t(levels);
    format.subblockSize = uint16_t(subblock);
    format.layout = uint8_t(layout);
    format.order = uint8_t(order);
    format.ramp = argc == 8;
    valid = valid && (argc == 7 || std::strcmp(argv[7], "ramp") == 0);
  }
  if (!valid) {
    std::fprintf(stderr,
                 "usage: mg3_bench_image rgb|grey SIDE [LEVELS SUBBLOCK LAYOUT ORDER [ramp]]\n"
                 "  SIDE 64 to %d; LAYOUT 0 interleaved or 2 data-first; ORDER 1 pipe or 5 subband by subband\n",
                 int(mg3bench::kLargestSide));
    return 2;
  }
  std::printf("%s\n", mg3bench::imageFile(rgb, int32_t(side), format).c_str());
  return 0;
}
