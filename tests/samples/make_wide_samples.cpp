// Writes, with our own writers, the MrSID files by which a read's memory and its use of the decoding
// threads are judged against the size an image has or only claims, and prints the path of each: a 16 x
// 16 grey and a 64 x 48 RGB generation-2 file whose width field is then patched to 10,000,000; a 2 x 2
// grey one of one level whose height field is patched to 16,711,682 (0xFF in a byte of its height, so
// that every strip holds almost no work); and a 100,000 x 100,000 grey generation-3 image of five levels
// whose subblocks (64 square) are all empty.
#include <filesystem>
#include <iostream>
#include <string>

#include "MG3ImageWriter.h"
#include "MrSIDSamples.h"

namespace {

constexpr uint32_t kClaimedWidth = 10000000;
constexpr uint32_t kClaimedHeight = 16711682;
// The width and height fields of a generation-2 header: big-endian, after the magic, version bytes, band
// count and levels.
constexpr size_t kWidthField = 15;
constexpr size_t kHeightField = 19;

bool write(const std::filesystem::path &path, const sidsamples::Bytes &bytes) {
  if (!sidsamples::writeFile(path.string(), bytes)) {
    std::cerr << "make-wide-samples: cannot write " << path.string() << '\n';
    return false;
  }
  std::cout << path.string() << '\n';
  return true;
}

sidsamples::Bytes claiming(sidsamples::Bytes bytes, size_t field, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[field + i] = uint8_t(value >> (24 - 8 * i));
  return bytes;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: make-wide-samples OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  std::filesystem::create_directories(out);
  mg3test::ImageHeader huge;
  huge.width = huge.height = 100000;
  huge.levels = 5;
  huge.subblockSize = 64;
  const bool written = write(out / "mg2-grey-claims-1e7.sid",
                             claiming(sidsamples::writeMG2Sample({16, 16, 1, 2, 0}), kWidthField, kClaimedWidth)) &&
                       write(out / "mg2-rgb-claims-1e7.sid",
                             claiming(sidsamples::writeMG2Sample({64, 48, 3, 2, 0}), kWidthField, kClaimedWidth)) &&
                       write(out / "mg2-grey-2-wide-claims-16711682-rows.sid",
                             claiming(sidsamples::writeMG2Sample({2, 2, 1, 1, 0}), kHeightField, kClaimedHeight)) &&
                       write(out / "mg3-grey-1e5-square.sid", mg3test::writeBlankMG3File(huge));
  return written ? 0 : 1;
}
