// Writes one square benchmark image (MG3BenchImage.h) for the peer comparison scripts and prints the path
// of its .sid file; its pixels lie beside it as .ppm (rgb) or .pgm (grey).
// Usage: mg3_bench_image rgb|grey SIDE   (the folder is $MG3_BENCH_DIR, default /tmp/mg3_bench)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MG3BenchImage.h"

int main(int argc, char **argv) {
  const bool rgb = argc == 3 && std::strcmp(argv[1], "rgb") == 0;
  const bool grey = argc == 3 && std::strcmp(argv[1], "grey") == 0;
  const long side = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (!(rgb || grey) || side < 64 || side > mg3bench::kSide) {
    std::fprintf(stderr, "usage: mg3_bench_image rgb|grey SIDE (64 to %d)\n", int(mg3bench::kSide));
    return 2;
  }
  std::printf("%s\n", mg3bench::imageFile(rgb, int32_t(side)).c_str());
  return 0;
}
