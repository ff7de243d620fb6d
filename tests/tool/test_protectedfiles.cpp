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

// A mapped file is known by its device and inode, whatever the system's list of mappings shows of its
// name: a newline in it, a name that ends as a deleted file's does, and the name of a file deleted
// since it was mapped, which another name still reaches.
TEST(ProtectedFiles, AMappedFileIsKnownWhateverItsName) {
  TempFolder folder;
  const struct {
    std::string name;
    bool deleted;
    std::string shown;  // the name the refusal gives
  } cases[] = {
      {"new\nline.txt", false, folder.file("new\nline.txt")},
      {"named (deleted)", false, folder.file("named (deleted)")},
      {"gone.txt", true, folder.file("gone.txt") + " (deleted)"},
  };
  std::vector<void *> maps;
  for (const auto &c : cases) {
    std::ofstream(folder.file(c.name)) << c.name << "\n";
    const int file = open(folder.file(c.name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    maps.push_back(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, file, 0));
    ASSERT_NE(maps.back(), MAP_FAILED);
    close(file);
    std::filesystem::create_hard_link(folder.file(c.name), folder.file("link-" + std::to_string(maps.size())));
    if (c.deleted) std::filesystem::remove(folder.file(c.name));
  }
  const ProtectedFiles none;
  for (size_t i = 0; i < maps.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string link = folder.file("link-" + std::to_string(i + 1));
    EXPECT_EQ(none.refusal(OutputFile(link)),
              link + " is the same file as " + cases[i].shown + ", which velim has mapped; choose another --out");
  }
  for (void *map : maps) munmap(map, 4096);
}

}  // namespace
