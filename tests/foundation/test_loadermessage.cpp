#include <gtest/gtest.h>

#include "QVLoaderMessage.h"

using namespace Quovane;

// The loader's own words, as glibc gives them: memory only where it ran out, not where a library is
// missing or the system refused the mapping for a cause that it names.
TEST(LoaderMessage, SaysMemoryOnlyWhereItRanOut) {
  const struct {
    const char *message;
    bool outOfMemory;
  } cases[] = {
      {"/opt/velim/sidcodec.so: failed to map segment from shared object", true},
      {"libgdal.so.32: failed to map segment from shared object", true},
      {"/opt/velim/qvgeo.so: cannot create shared object descriptor: Cannot allocate memory", true},
      {"/opt/velim/sidcodec.so: failed to map segment from shared object: Operation not permitted", false},
      {"/opt/velim/sidcodec.so: cannot open shared object file: No such file or directory", false},
      {"/opt/velim/sidcodec.so: undefined symbol: _ZN5Velim12StringBufferC1Ev", false},
      {"", false},
  };
  for (const auto &c : cases) EXPECT_EQ(QVLoaderMessage::saysOutOfMemory(c.message), c.outOfMemory) << c.message;
}
