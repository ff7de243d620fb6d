/*
 * Checks that an extension is cut in place, and only from the last component, whichever separator
 * the path uses.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32layer.h"

namespace {

struct ExtensionCase {
  std::u16string path;
  std::u16string withoutExtension;
};

TEST(PathRemoveExtension, CutsOnlyTheLastComponentsExtension) {
  const ExtensionCase cases[] = {
      {u"/bin/sidcodec.so", u"/bin/sidcodec"},
      {u"C:\\bin\\sidcodec.dll", u"C:\\bin\\sidcodec"},
      {u"/bin.d/sidcodec", u"/bin.d/sidcodec"},
      {u"C:\\bin.d\\sidcodec", u"C:\\bin.d\\sidcodec"},
      {u"/a/b.tar.gz", u"/a/b.tar"},
      {u"/a/.hidden", u"/a/"},
      {u"/a/name. with space", u"/a/name. with space"},
      {u"", u""},
  };
  for (const auto &c : cases) {
    std::u16string path = c.path;
    PathRemoveExtensionW(&path[0]);
    // The string keeps its old size after the cut, so the comparison reads only up to the first
    // terminator.
    EXPECT_EQ(std::u16string(path.c_str()), c.withoutExtension);
  }
  PathRemoveExtensionW(nullptr);
}

}  // namespace
