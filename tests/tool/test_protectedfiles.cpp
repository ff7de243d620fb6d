// What velim has open or mapped at the moment OUT is asked about is refused under any name, and a file it
// was started with open is not: that one is the caller's, as a descriptor that OUT names is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "OutputFile.h"
#include "ProcessFiles.h"
#include "ProtectedFiles.h"
#include "TempFolder.h"

namespace {

TEST(ProtectedFiles, WhatVelimHasOpenOrMappedNowIsRefusedUnderAnyName) {
  TempFolder folder;
  for (const char *name : {"started.txt", "opened.txt", "mapped.txt", "closed.txt"})
    std::ofstream(folder.file(name)) << name << "\n";
  const int started = open(folder.file("started.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(started, 0);
  ProcessFiles::recordInherited();
  const int opened = open(folder.file("opened.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  const int mappedFile = open(folder.file("mapped.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(mappedFile, 0);
  void *mapped = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, mappedFile, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  close(mappedFile);
  const int closed = open(folder.file("closed.txt").c_str(), O_RDONLY | O_CLOEXEC);
  close(closed);
  for (const char *name : {"started.txt", "opened.txt", "mapped.txt", "closed.txt"})
    std::filesystem::create_hard_link(folder.file(name), folder.file(std::string("link-") + name));

  const ProtectedFiles none;
  const auto refusal = [&](const char *name) {
    const OutputFile out(folder.file(std::string("link-") + name));
    return none.refusal(out);
  };
  const std::string alias = " is the same file as ";
  EXPECT_EQ(refusal("opened.txt"), folder.file("link-opened.txt") + alias + folder.file("opened.txt") +
                                       ", which velim has open; choose another --out");
  EXPECT_EQ(refusal("mapped.txt"), folder.file("link-mapped.txt") + alias + folder.file("mapped.txt") +
                                       ", which velim has mapped; choose another --out");
  EXPECT_EQ(refusal("started.txt"), "");
  EXPECT_EQ(refusal("closed.txt"), "");
  munmap(mapped, 4096);
  close(opened);
  close(started);
  EXPECT_EQ(refusal("opened.txt"), "");
  EXPECT_EQ(refusal("mapped.txt"), "");
}

}  // namespace
