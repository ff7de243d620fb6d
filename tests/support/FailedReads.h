// Fails the reads of a host's use of one file in turn, through the platform's read-failure switch (the
// descriptor reads of the FAST and DOQ codecs): identifying it, opening it and its frame 0, listing
// the frame's properties and correlation and reading every row. Each use either gives what it gives
// when nothing fails, or stops at a call that fails and tells ERROR_IO_DEVICE by the thread's last error,
// as a Windows library tells a read that the device failed; never an answer with less in it (a property
// or a record dropped, a size of 0).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "velimcore/FormatCodecPropertySetIterator.h"
#include "velimcore/ImageFormatCodec.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/RowBuffer.h"
#include "velimcore/RowIteratorInterface.h"
#include "win32_testhooks.h"
#include "win32layer.h"

namespace failedreads {

// What the host met: every answer as text up to the call that failed, if one did, and what it told.
struct HostUse {
  std::string answers;
  std::string failedCall;
  DWORD told = ERROR_SUCCESS;
};

inline std::string bytesOf(const Velim::StringBuffer &text) {
  return text.data() ? std::string(static_cast<const char *>(text.data()), size_t(std::max(text.numDataBytes(), 0)))
                     : std::string();
}

inline HostUse useFile(Velim::ImageFormatCodec &codec, const Velim::FileSpecifier &file) {
  HostUse use;
  const auto failed = [&](const char *call) {
    use.failedCall = call;
    use.told = GetLastError();
    return use;
  };
  const int answer = codec.identifyFile(file, nullptr);
  use.answers += "identify " + std::to_string(answer) + "\n";
  if (answer != 0) return failed("identifyFile");
  std::unique_ptr<Velim::ReadImageFileInterface> read(codec.openReadFile(file, nullptr));
  if (!read) return failed("openReadFile");
  std::unique_ptr<Velim::ReadImageFileFrameInterface> frame(read->openFrame(0));
  if (!frame) return failed("openFrame");
  int rows = 0, columns = 0;
  frame->getSize(rows, columns);
  use.answers += "size " + std::to_string(rows) + " " + std::to_string(columns) + " bits " +
                 std::to_string(frame->getBitsPerPixel()) + "\n";
  std::unique_ptr<Velim::FormatCodecPropertySetIterator> set(frame->getPropertySet());
  if (!set) return failed("getPropertySet");
  for (set->start(); !set->endOfList(); set->step()) {
    Velim::FormatCodecPropertyInterface *property = set->openProperty();
    use.answers += "property " + std::to_string(property->getIdentifier()) + " " + bytesOf(property->getName()) + "\n";
    set->closeProperty(property);
  }
  std::unique_ptr<Velim::FormatCodecPropertyInterface> correlation(frame->openPropertyById(7));
  if (!correlation) return failed("openPropertyById");
  std::unique_ptr<Velim::RowIteratorInterface> iterator(frame->createRowIterator());
  if (!iterator) return failed("createRowIterator");
  if (!iterator->beginRows()) return failed("beginRows");
  Velim::RowBuffer row(iterator->bytesPerRow());
  for (int r = 0; r < iterator->numRows(); ++r) {
    if (!iterator->readRow(row)) return failed("readRow");
    use.answers.append(reinterpret_cast<const char *>(row.data()), size_t(iterator->bytesPerRow()));
    iterator->nextRow();
  }
  iterator->endRows();
  return use;
}

// Each of `samples` reads spread evenly over those of a plain use fails in turn, once.
inline void expectEachFailedReadIsTold(Velim::ImageFormatCodec &codec, const Velim::FileSpecifier &file, long samples) {
  lowioResetCounters();
  const HostUse plain = useFile(codec, file);
  const long reads = lowioReadCalls();
  ASSERT_EQ(plain.failedCall, "") << plain.answers;
  ASSERT_GT(reads, 0);
  const long step = std::max(1L, reads / samples);
  long failures = 0;
  for (long nth = 1; nth <= reads; nth += step) {
    lowioResetCounters();
    lowioFailRead(nth);
    const HostUse use = useFile(codec, file);
    lowioFailRead(0);
    if (use.failedCall.empty()) {
      EXPECT_EQ(use.answers, plain.answers) << "read " << nth << " of " << reads;
      continue;
    }
    ++failures;
    EXPECT_EQ(use.told, static_cast<DWORD>(ERROR_IO_DEVICE))
        << "read " << nth << " of " << reads << ": " << use.failedCall;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace failedreads
