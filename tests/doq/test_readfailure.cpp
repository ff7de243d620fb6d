#include <gtest/gtest.h>

#include "DoqFileWriter.h"
#include "DoqFormatCodec.h"
#include "DoqStrings.h"
#include "FailedReads.h"
#include "TempFolder.h"

using namespace doqtest;

namespace {

// The reads of a grey and an RGB file with every record the reader knows: the header records, the
// layout, the property set and the rows.
TEST(DoqReadFailure, EachFailedReadOfTheFileIsToldAsTheDevicesFailure) {
  useDoqStrings();
  for (const PixelKind kind : {PixelKind::Grey, PixelKind::Rgb}) {
    SCOPED_TRACE(kind == PixelKind::Grey ? "grey" : "rgb");
    TempFolder folder;
    ASSERT_TRUE(DoqFileWriter::full(6, 7, kind).write(folder.file("image.doq"), patternPixels(6, 7, kind)));
    DoqFormatCodec codec;
    failedreads::expectEachFailedReadIsTold(codec, Velim::FileSpecifier::fromUtf8(folder.file("image.doq")), 40);
  }
}

}  // namespace
