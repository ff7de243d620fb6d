#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "LibraryLoad.h"

// The loader's own words, as glibc gives them: memory only where it ran out, not where a library is
// missing or the system refused the mapping for a cause that it names.
TEST(LibraryLoad, SaysMemoryOnlyWhereItRanOut) {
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
      {nullptr, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Posix::loadRanOutOfMemory(0, c.message), c.outOfMemory) << (c.message ? c.message : "(none)");
}

// An allocation of the loader that fails leaves ENOMEM, whatever its words then say: a path it could not
// copy reads as a file not found, and a message it could not format loses its cause.
TEST(LibraryLoad, AnAllocationOfTheLoaderThatFailedIsMemoryWhateverItsWords) {
  EXPECT_TRUE(
      Posix::loadRanOutOfMemory(ENOMEM, "libvelimcore.so: cannot open shared object file: No such file or directory"));
  EXPECT_TRUE(Posix::loadRanOutOfMemory(ENOMEM, "/opt/velim/doqcodec.so: cannot create shared object descriptor"));
  EXPECT_TRUE(Posix::loadRanOutOfMemory(ENOMEM, nullptr));
  EXPECT_FALSE(Posix::loadRanOutOfMemory(ENOENT, "/opt/velim/sidcodec.so: cannot open shared object file"));
}

// What the loader leaves of a load that fails for a cause of its own: errno as it was before the call, so
// that a cleared errno is no memory.
TEST(LibraryLoad, AMissingOrMalformedLibraryIsNoMemory) {
  Posix::LoadFailure failure;
  errno = ENOMEM;
  EXPECT_EQ(Posix::loadLibrary("/nonexistent/velim-no-such-library.so", RTLD_NOW, failure), nullptr);
  EXPECT_FALSE(failure.outOfMemory) << (failure.message ? failure.message : "(no words)");
  ASSERT_NE(failure.message, nullptr);
  EXPECT_NE(std::string(failure.message).find("velim-no-such-library.so"), std::string::npos);
}
