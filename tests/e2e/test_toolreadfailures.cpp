// `velim info` and `velim read` of the MG2, DOQ and FAST samples, and of files whose answer velim reads the file
// again for (a refusal's reason, a level the decoder does not make), when a system call that reads FILE (or a file
// that goes with it, a band file) fails, as a disk, NFS or FUSE make them fail: a library preloaded into the tool
// fails one call of one function, with EIO or with EINTR (which a signal gives on NFS, FUSE and FIFOs). An
// interrupted call is made again, so that the run gives the plain answer; a call that fails either changes nothing
// (a close once the bytes are read) or makes the run exit 1 with "cannot read FILE: Input/output error", and the
// JSON that `info` printed is whole as far as it goes. Never an answer with less in it and exit 0, nor a failure in
// other words ("not recognised", "cannot be opened"), also where the read that fails is velim's own second one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "DoqFileWriter.h"
#include "E2eSupport.h"
#include "FastProductWriter.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"
#include "failcalls/FailCallCounts.h"
#include "failcalls/FailCallRuns.h"

namespace {

struct ToolRun {
  int exit = -1;
  std::string printed, said;
};

// A file the tool is run on: a sample, or a file that velim refuses, saying why with what it reads of the
// file again (the codec's answer alone says less).
// An MG3 image of 5 rows and 64 columns with 2 levels, whose level 2 (2,16) the decoder does not make:
// velim reads the file again to name it.
enum class File { Mg2, Doq, Fast, DoqWithoutBitsPerPixel, DoqOf16BitGrey, FastWithABandFileCut, Mg3WithAnUnmadeLevel };

// `info FILE`, `read FILE --frame 0 --out -`, and that read at the size of the unmade level.
enum class Command { Info, Read, ReadAtLevel2 };

struct Sweep {
  const char *name;
  File file;
  Command command;
  bool refused;  // the plain run exits 1, saying why
};

const Sweep sweeps[] = {
    {"mg2_info", File::Mg2, Command::Info, false},
    {"mg2_read", File::Mg2, Command::Read, false},
    {"doq_info", File::Doq, Command::Info, false},
    {"doq_read", File::Doq, Command::Read, false},
    {"fast_info", File::Fast, Command::Info, false},
    {"fast_read", File::Fast, Command::Read, false},
    {"doq_not_recognised", File::DoqWithoutBitsPerPixel, Command::Info, true},
    {"doq_without_rows", File::DoqOf16BitGrey, Command::Read, true},
    {"fast_band_file_cut", File::FastWithABandFileCut, Command::Info, true},
    {"mg3_unmade_level_info", File::Mg3WithAnUnmadeLevel, Command::Info, false},
    {"mg3_unmade_level_read", File::Mg3WithAnUnmadeLevel, Command::ReadAtLevel2, true},
};

class ReadFailures : public ::testing::TestWithParam<Sweep> {
 protected:
  void SetUp() override {
    const std::string folder = work_.path() + "/files";
    std::vector<std::string> samples;
    ASSERT_TRUE(makeSamples(folder, samples));
    const int rows = 6, columns = 7;
    const auto doq = [&](const doqtest::DoqFileWriter &writer) {
      file_ = folder + "/doq/refused.doq";
      ASSERT_TRUE(writer.write(file_, doqtest::patternPixels(rows, columns, doqtest::PixelKind::Grey)));
    };
    fasttest::FastProduct product;
    switch (GetParam().file) {
      case File::Mg2:
        file_ = folder + "/sid/mg2rgb.sid";
        break;
      case File::Doq:
        file_ = folder + "/doq/grey.doq";
        break;
      case File::Fast:
        file_ = folder + "/fast/L71TEST_HRF.FST";
        break;
      case File::DoqWithoutBitsPerPixel:
        doq(doqtest::DoqFileWriter::minimal(rows, columns, doqtest::PixelKind::Grey).remove("BITS_PER_PIXEL"));
        break;
      case File::DoqOf16BitGrey:
        doq(doqtest::DoqFileWriter::minimal(rows, columns, doqtest::PixelKind::Grey).set("BITS_PER_PIXEL", "16"));
        break;
      case File::FastWithABandFileCut:
        product.folder = folder + "/cut";
        std::filesystem::create_directories(product.folder);
        product.bands = "123";
        product.sizeDelta['2'] = -5;
        file_ = fasttest::writeFastProduct(product).header;
        break;
      case File::Mg3WithAnUnmadeLevel:
        file_ = folder + "/sid/unmade.sid";
        ASSERT_TRUE(sidsamples::writeFile(file_, mg3test::writeLosslessFile(sidsamples::mg3Sample(64, 5, 1, 8, 2))));
        break;
    }
    watched_ = file_.substr(0, file_.rfind('/'));
  }

  std::vector<std::string> arguments() const {
    if (GetParam().command == Command::Info) return {"info", file_};
    std::vector<std::string> read{"read", file_, "--frame", "0", "--out", "-"};
    if (GetParam().command == Command::ReadAtLevel2) read.insert(read.end(), {"--subsample", "2,16"});
    return read;
  }

  // Runs the tool once for each environment, several at a time, each printing into files of its own.
  std::vector<ToolRun> runAll(const std::vector<std::vector<std::string>> &environments) {
    std::vector<ToolRun> runs(environments.size());
    const size_t together = std::max(2u, std::thread::hardware_concurrency() / 4);
    for (size_t first = 0; first < runs.size(); first += together) {
      const size_t last = std::min(runs.size(), first + together);
      std::vector<pid_t> children;
      for (size_t i = first; i < last; ++i) {
        const int printed = open(outputOf(i, "printed").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int said = open(outputOf(i, "said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ToolStart how;
        how.folder = work_.path();
        how.output = printed;
        how.error = said;
        how.environment = preloaded(environments[i]);
        children.push_back(startTool(arguments(), how));
        close(printed);
        close(said);
      }
      for (size_t i = first; i < last; ++i) {
        const pid_t child = children[i - first];
        runs[i].exit = child > 0 ? exitWithin(child) : -1;
        runs[i].printed = fileBytes(outputOf(i, "printed"));
        runs[i].said = fileBytes(outputOf(i, "said"));
      }
    }
    return runs;
  }

  std::string outputOf(size_t run, const char *what) const { return work_.path() + "/" + what + std::to_string(run); }

  TempFolder work_;
  std::string file_, watched_;
};

// Each call of the read path fails in turn, sampled to a few of each function (a number of them set by
// VELIM_READ_SWEEP_SAMPLES, 12 by default), with EIO and with EINTR.
TEST_P(ReadFailures, EachCallOfTheReadPathFailsInTurn) {
  const char *setting = std::getenv("VELIM_READ_SWEEP_SAMPLES");
  const long samples = setting != nullptr && std::atol(setting) > 1 ? std::atol(setting) : 12;
  const std::string counts = work_.path() + "/counts";
  const ToolRun plain = runAll({{"FAILCALLS_COUNTS=" + counts, "FAILCALLS_PATH=" + watched_}}).front();
  const bool refused = GetParam().refused;
  ASSERT_EQ(plain.exit, refused ? 1 : 0) << plain.said;
  ASSERT_EQ(plain.said.empty(), !refused) << plain.said;
  struct Failure {
    std::string call;
    long at;
    std::string error;
  };
  std::vector<Failure> failures;
  std::cout << GetParam().name << ":";
  for (const auto &[call, count] : failCallCounts(counts)) {
    if (count > 0) std::cout << " " << call << " " << count;
    for (const long at : sampled(count, samples))
      for (const char *error : {"EIO", "EINTR"}) failures.push_back(Failure{call, at, error});
  }
  std::cout << "\n";
  ASSERT_FALSE(failures.empty());
  std::vector<std::vector<std::string>> environments;
  for (const Failure &failure : failures)
    environments.push_back({"FAILCALLS_CALL=" + failure.call, "FAILCALLS_AT=" + std::to_string(failure.at),
                            "FAILCALLS_ERRNO=" + failure.error, "FAILCALLS_PATH=" + watched_});
  const std::vector<ToolRun> runs = runAll(environments);
  const std::string readFailure = "velim: cannot read " + file_ + ": Input/output error\n";
  int failed = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Failure &failure = failures[i];
    const ToolRun &run = runs[i];
    SCOPED_TRACE(failure.call + " " + std::to_string(failure.at) + " " + failure.error);
    const bool plainAnswer = run.exit == plain.exit && run.printed == plain.printed && run.said == plain.said;
    if (failure.error == "EINTR") {
      EXPECT_TRUE(plainAnswer) << "exit " << run.exit << ": " << run.said;
      continue;
    }
    if (plainAnswer) continue;
    ++failed;
    EXPECT_EQ(run.exit, 1);
    // A read of FILE's bytes is said as such; a question about FILE that velim cannot answer (whether OUT
    // is that file) is said in that question's words, naming the error.
    if (failure.call == "read" || failure.call == "pread" || failure.call == "fread") {
      EXPECT_EQ(run.said, readFailure);
    } else {
      EXPECT_EQ(run.said.rfind("velim: ", 0), 0u) << run.said;
      EXPECT_EQ(run.said.find('\n'), run.said.size() - 1) << run.said;
      EXPECT_NE(run.said.find(": Input/output error"), std::string::npos) << run.said;
    }
    if (GetParam().command == Command::Info && !run.printed.empty()) {
      EXPECT_TRUE(nlohmann::json::accept(run.printed)) << run.printed;
    }
  }
  // Some read of the file always matters to the answer.
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, ReadFailures, ::testing::ValuesIn(sweeps),
                         [](const ::testing::TestParamInfo<Sweep> &info) { return std::string(info.param.name); });

}  // namespace
