// FAST: a header and its band files opened through the FAST codec as the host opens a product.
// Input: one byte choosing the header's kind (HRF, HTM, HPN), three bytes of band file size (big-endian,
// every band file of the seeds' names gets that size), then the header file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FASTFormatCodec.h"
#include "FastProductWriter.h"
#include "FuzzFiles.h"
#include "HostReading.h"
#include "velimcore/DefaultFindFile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useResourceLibrary("fastcodecenu.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  static const char *const kinds[] = {"HRF", "HTM", "HPN"};
  const std::string header = std::string("L71TEST_") + kinds[data[0] % 3] + ".FST";
  const size_t bandBytes = (size_t(data[1]) << 16) | (size_t(data[2]) << 8) | data[3];
  FuzzFiles &files = FuzzFiles::instance();
  const std::string path = files.write(header, data + 4, size - 4);
  for (char band : fasttest::fastFilteredBands("1234578HL"))
    files.resize(fasttest::fastBandFileName("L71TEST", band), bandBytes);
  Velim::DefaultFindFile finder;
  FASTFormatCodec codec;
  readAsTheHost(codec, finder, path);
  return 0;
}
