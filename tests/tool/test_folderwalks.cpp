// The folders velim lists, with memory that runs out at any one allocation: the plug-in folder, and the
// folders of the check before OUT is written (the plug-in folder's libraries, a data folder searched for
// another name of OUT). Each listing is whole, or its failure is said as memory; never an abort, and never
// a listing cut short taken for the folder.
#include "FailingAllocation.h"
// The allocator above comes first; the rest follows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "LoadedPlugin.h"
#include "OutputFile.h"
#include "ProtectedFiles.h"
#include "TempFolder.h"

namespace {

// Fails each allocation of `run` in turn, sampled to at most 400 of them: `run` answers what it found,
// or throws std::bad_alloc; the answer is the plain run's, or says that memory ran out.
void expectWholeOrMemory(const std::function<std::string()> &run) {
  std::string plain;
  long allocations;
  {
    failingallocation::Allocations all;
    plain = run();
    allocations = all.done();
  }
  ASSERT_GT(allocations, 0);
  const long step = allocations / 400 + 1;
  for (long failing = 0; failing < allocations; failing += step) {
    std::string answer;
    try {
      failingallocation::Allocations one(failing);
      answer = run();
    } catch (const std::bad_alloc &) {
      continue;
    }
    if (answer != plain) {
      EXPECT_NE(answer.find("out of memory"), std::string::npos) << "allocation " << failing << ": " << answer;
    }
  }
}

class FolderWalks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 24; ++i) std::ofstream(folder_.file("p" + std::to_string(i) + "codec.so")) << i;
    std::ofstream(folder_.file("notes.txt")) << "not a library\n";
    std::ofstream(data_.file("grid.tif")) << "grid\n";
    for (int i = 0; i < 24; ++i) std::ofstream(data_.file("table" + std::to_string(i) + ".csv")) << i;
  }
  TempFolder folder_, data_, out_;
};

TEST_F(FolderWalks, ThePluginFolderIsListedWholeOrSaysMemory) {
  expectWholeOrMemory([&] {
    std::string problem;
    std::string found;
    for (const std::string &path : LoadedPlugin::findIn(folder_.path(), &problem)) found += path + "\n";
    return problem.empty() ? found : problem;
  });
}

// OUT is another name of a library of the plug-in folder, and of a file of a data folder, which only a
// walk of each folder finds.
TEST_F(FolderWalks, TheCheckOfOutFindsItsOtherNameOrSaysMemory) {
  const std::string library = out_.file("library.pgm"), data = out_.file("data.pgm");
  std::filesystem::create_hard_link(folder_.file("p7codec.so"), library);
  std::filesystem::create_hard_link(data_.file("grid.tif"), data);
  setenv("GDAL_DATA", data_.path().c_str(), 1);
  for (const std::string &out : {library, data}) {
    SCOPED_TRACE(out);
    const auto refusal = [&] {
      ProtectedFiles files;
      files.addEnvironment(folder_.path());
      return files.refusal(OutputFile(out));
    };
    ASSERT_NE(refusal().find(" is the same file as "), std::string::npos) << refusal();
    expectWholeOrMemory(refusal);
  }
  unsetenv("GDAL_DATA");
}

}  // namespace
