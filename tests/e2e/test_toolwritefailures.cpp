// `velim read` when a system call of the writing of OUT fails, as a disk, NFS or FUSE make them fail: a
// library preloaded into the tool fails one call of one function, with EIO or with EINTR (which a signal
// gives on NFS, FUSE and FIFOs). An interrupted call never fails a run; a run that exits 0 leaves the new
// image under every name of OUT, with its owner and mode; one that exits 1 leaves every name as it was, or
// says "in part" and then does not hold the whole image, or says that OUT holds the new image (a sync, a
// close or a removal that failed once it was whole); nothing is left in OUT's folder or in TMPDIR. The
// files of another user need root; the cases of a full file system mount one in a namespace of their own.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DoqFileWriter.h"
#include "E2eSupport.h"
#include "failcalls/FailCallCounts.h"
#include "failcalls/FailCallRuns.h"

namespace fs = std::filesystem;

namespace {

// Calls are counted and failed only where their path holds this text: OUT's folder and TMPDIR, never FILE.
const std::string watched = "velimout";
const std::string inPart = "in part";
const std::string holdsImage = "it holds the new image";
const std::string holdsImageAndOldEnd = "it now holds the new image followed by the end of its old bytes";

enum class Out { New, OneName, TwoNamesOfNobody };

const char *outName(Out out) {
  return out == Out::New ? "a new OUT" : out == Out::OneName ? "an OUT of one name" : "an OUT of two names of nobody";
}

// What the names of OUT hold after a run: the old bytes, the image, the image followed by the end of the
// old bytes (a cut that failed), or anything else.
enum class Held { Old, Image, ImageAndOldEnd, Other };

struct Owner {
  uid_t user;
  gid_t group;
};

class WriteFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(work_.path(), fs::perms(0755));
    // A grey image of 1,200,000 pixels, over an earlier OUT of 2,000,000 bytes, longer than the image.
    const int rows = 1000, columns = 1200;
    const doqtest::DoqFileWriter writer = doqtest::DoqFileWriter::minimal(rows, columns, doqtest::PixelKind::Grey);
    const std::vector<std::uint8_t> pixels = doqtest::patternPixels(rows, columns, doqtest::PixelKind::Grey);
    ASSERT_TRUE(writer.write(file(), pixels));
    image_ = "P5\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n255\n";
    image_.append(pixels.begin(), pixels.end());
    old_ = std::string(2000000, 'o');
    imageAndOldEnd_ = image_ + old_.substr(image_.size());
    const struct passwd *nobody = getpwnam("nobody");
    if (nobody != nullptr) nobody_ = Owner{nobody->pw_uid, nobody->pw_gid};
    const mode_t mask = umask(0);
    umask(mask);
    newMode_ = 0666 & ~mask;
  }

  std::string file() const { return work_.path() + "/image.doq"; }
  std::string run(int number) const { return work_.path() + "/run" + std::to_string(number); }

  // A folder for one run: OUT's folder and TMPDIR, with OUT as the case has it.
  void prepare(const std::string &folder, Out out) {
    fs::create_directories(folder + "/" + watched);
    fs::create_directories(folder + "/" + watched + "tmp");
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(folder + "/" + watched + "tmp", fs::perms(01777));
    if (out == Out::New) return;
    const std::string o = folder + "/" + watched + "/o.pgm";
    std::ofstream(o, std::ios::binary) << old_;
    if (out == Out::TwoNamesOfNobody) {
      ASSERT_EQ(chown(o.c_str(), nobody_.user, nobody_.group), 0);
      ASSERT_EQ(chmod(o.c_str(), 0600), 0);
      fs::create_hard_link(o, folder + "/" + watched + "/l.pgm");
    }
  }

  std::vector<std::string> names(Out out) const {
    if (out == Out::TwoNamesOfNobody) return {"l.pgm", "o.pgm"};
    return {"o.pgm"};
  }

  // Starts the tool on the run's folder, its stderr into the folder's "said".
  pid_t start(const std::string &folder, const std::vector<std::string> &environment) const {
    const int said = open((folder + "/said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ToolStart how;
    how.folder = folder;
    how.error = said;
    how.environment = preloaded(environment);
    const pid_t child = startTool({"read", file(), "--frame", "0", "--out", watched + "/" + names(Out::New)[0]}, how);
    close(said);
    return child;
  }

  // What the names of OUT hold after a run; `problem` says what else is wrong: other files left in OUT's
  // folder or in TMPDIR, names that are other files now, another owner, group or mode.
  Held heldBy(const std::string &folder, Out out, std::string &problem) const {
    const std::string outFolder = folder + "/" + watched;
    std::set<std::string> left;
    for (const auto &entry : fs::directory_iterator(outFolder)) left.insert(entry.path().filename().string());
    const std::vector<std::string> outNames = names(out);
    std::set<std::string> expected(outNames.begin(), outNames.end());
    const bool none = out == Out::New && !fs::exists(outFolder + "/o.pgm");
    if (none) expected.clear();
    if (left != expected) problem = "OUT's folder holds other files";
    if (!fs::is_empty(outFolder + "tmp")) problem = "TMPDIR holds a file";
    Held held = none ? Held::Old : Held::Other;
    ino_t inode = 0;
    for (const std::string &name : expected) {
      const std::string bytes = fileBytes(outFolder + "/" + name);
      const Held now = bytes == image_            ? Held::Image
                       : bytes == old_            ? Held::Old
                       : bytes == imageAndOldEnd_ ? Held::ImageAndOldEnd
                                                  : Held::Other;
      if (name != *expected.begin() && now != held) problem = name + " holds other bytes than OUT's other name";
      held = now;
      struct stat info;
      stat((outFolder + "/" + name).c_str(), &info);
      if (inode != 0 && info.st_ino != inode) problem = "the names are other files now";
      inode = info.st_ino;
      const Owner owner = out == Out::TwoNamesOfNobody ? nobody_ : Owner{geteuid(), getegid()};
      const mode_t mode = out == Out::TwoNamesOfNobody ? 0600 : newMode_;
      if (info.st_uid != owner.user || info.st_gid != owner.group || (info.st_mode & 07777) != mode)
        problem = name + " has another owner, group or mode";
    }
    return held;
  }

  // What the run left, against what each exit status allows; empty when it is as it should be.
  std::string judge(const std::string &folder, Out out, int status, bool interrupted) const {
    const std::string said = fileBytes(folder + "/said");
    std::string problem;
    const Held held = heldBy(folder, out, problem);
    if (!problem.empty()) return problem + ": " + said;
    if (interrupted && status != 0) return "an interrupted call failed the run: " + said;
    if (status == 0) return held == Held::Image && said.empty() ? "" : "exit 0 without the image: " + said;
    if (status != 1 || said.rfind("velim: ", 0) != 0) return "exit " + std::to_string(status) + ": " + said;
    if (held == Held::Old && said.find(inPart) == std::string::npos && said.find(holdsImage) == std::string::npos)
      return "";
    if (held == Held::Image && said.find(holdsImage) != std::string::npos) return "";
    if (held == Held::ImageAndOldEnd && said.find(holdsImageAndOldEnd) != std::string::npos) return "";
    if (held != Held::Image && said.find(inPart) != std::string::npos) return "";
    return "exit 1, and OUT's bytes are not what was said: " + said;
  }

  // Runs the tool with its standard output into a file or a pipe; answers the exit status, and what it
  // printed in `got` (its stderr goes to the work folder's "said").
  int printed(const std::vector<std::string> &arguments, const std::vector<std::string> &environment, bool pipe,
              std::string &got) const {
    const std::string printedFile = work_.path() + "/printed";
    int ends[2] = {-1, -1};
    if (pipe && ::pipe2(ends, O_CLOEXEC) != 0) return -1;
    const int output = pipe ? ends[1] : open(printedFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int said = open((work_.path() + "/said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ToolStart how;
    how.folder = work_.path();
    how.output = output;
    how.error = said;
    how.environment = preloaded(environment);
    const pid_t child = startTool(arguments, how);
    close(output);
    close(said);
    got.clear();
    if (pipe) {
      got = readUntilClosed(ends[0]);
      close(ends[0]);
    }
    const int status = child > 0 ? exitWithin(child) : -1;
    if (!pipe) got = fileBytes(printedFile);
    return status;
  }

  TempFolder work_;
  std::string image_, old_, imageAndOldEnd_;
  Owner nobody_{65534, 65534};
  mode_t newMode_ = 0644;
};

struct Failure {
  std::string call;
  long at;
  std::string error;
};

// Each call of the writing of OUT fails in turn, sampled to a few of each function (a number of them set
// by VELIM_WRITE_SWEEP_SAMPLES, 6 by default), with EIO and with EINTR, for each kind of OUT; several
// runs at a time.
TEST_F(WriteFailures, EachCallOfTheWritePathFailsInTurn) {
  if (geteuid() != 0) GTEST_SKIP() << "OUT of two names is given to nobody by root";
  const char *setting = std::getenv("VELIM_WRITE_SWEEP_SAMPLES");
  const long samples = setting != nullptr && std::atol(setting) > 1 ? std::atol(setting) : 6;
  const auto began = std::chrono::steady_clock::now();
  int number = 0;
  struct Job {
    Out out;
    Failure failure;
    std::string folder;
  };
  std::vector<Job> jobs;
  for (const Out out : {Out::New, Out::OneName, Out::TwoNamesOfNobody}) {
    const std::string folder = run(number++);
    prepare(folder, out);
    const std::string counts = folder + "/counts";
    const pid_t plain = start(folder, {"FAILCALLS_COUNTS=" + counts, "FAILCALLS_PATH=" + watched,
                                       "TMPDIR=" + folder + "/" + watched + "tmp"});
    ASSERT_EQ(judge(folder, out, exitWithin(plain), false), "") << outName(out);
    std::cout << outName(out) << ":";
    for (const auto &[call, count] : failCallCounts(counts))
      if (count > 0) std::cout << " " << call << " " << count;
    std::cout << "\n";
    for (const auto &[call, count] : failCallCounts(counts))
      for (const long at : sampled(count, samples))
        for (const char *error : {"EIO", "EINTR"}) jobs.push_back(Job{out, Failure{call, at, error}, ""});
  }
  ASSERT_FALSE(jobs.empty());
  std::map<pid_t, size_t> running;
  std::vector<std::chrono::steady_clock::time_point> started(jobs.size());
  std::map<std::string, int> exits;
  const size_t together = std::max(2u, std::thread::hardware_concurrency() / 4);
  for (size_t next = 0; next < jobs.size() || !running.empty();) {
    while (next < jobs.size() && running.size() < together) {
      Job &job = jobs[next];
      job.folder = run(number++);
      prepare(job.folder, job.out);
      const pid_t child =
          start(job.folder, {"FAILCALLS_CALL=" + job.failure.call, "FAILCALLS_AT=" + std::to_string(job.failure.at),
                             "FAILCALLS_ERRNO=" + job.failure.error, "FAILCALLS_PATH=" + watched,
                             "TMPDIR=" + job.folder + "/" + watched + "tmp"});
      ASSERT_GT(child, 0);
      started[next] = std::chrono::steady_clock::now();
      running[child] = next++;
    }
    // A run that has not ended within a minute is killed, and judged as one that did not exit.
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    ASSERT_GE(ended, 0);
    if (ended == 0) {
      for (const auto &[child, index] : running)
        if (std::chrono::steady_clock::now() - started[index] > std::chrono::minutes(1)) kill(child, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const Job &job = jobs[running.at(ended)];
    running.erase(ended);
    const int exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_EQ(judge(job.folder, job.out, exit, job.failure.error == "EINTR"), "")
        << outName(job.out) << ", " << job.failure.call << " number " << job.failure.at << " failing with "
        << job.failure.error;
    ++exits[job.failure.error + " exit " + std::to_string(exit)];
    fs::remove_all(job.folder);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::cout << jobs.size() << " runs in " << seconds << " s:";
  for (const auto &[what, count] : exits) std::cout << " " << what << ": " << count << ";";
  std::cout << "\n";
}

// The words for each way the writing of OUT can end, against what OUT then holds.
TEST_F(WriteFailures, TheWordsSayWhatOutHolds) {
  if (geteuid() != 0) GTEST_SKIP() << "OUT of two names is given to nobody by root";
  const std::string image = "velim: cannot write velimout/o.pgm: ";
  const struct {
    Out out;
    std::string call;
    long at, times;
    std::string error;
    int status;
    std::string said;  // after "velim: cannot write velimout/o.pgm: "; empty for an exit 0
    Held held;
  } cases[] = {
      // A check that cannot answer decides nothing: OUT of two names is never renamed over.
      {Out::TwoNamesOfNobody, "lstat", 1, 1000, "EIO", 1, "Input/output error", Held::Old},
      {Out::TwoNamesOfNobody, "pread", 1, 1, "EINTR", 0, "", Held::Image},
      {Out::TwoNamesOfNobody, "fallocate", 1, 1000, "EOPNOTSUPP", 0, "", Held::Image},
      // A file system without locks (NFS without its lock service) writes all the same.
      {Out::TwoNamesOfNobody, "flock", 1, 1, std::to_string(ENOLCK), 0, "", Held::Image},
      {Out::TwoNamesOfNobody, "flock", 1, 1, "EIO", 1, "Input/output error", Held::Old},
      // The old bytes are longer than the image: the first write over them fails before any is written.
      {Out::TwoNamesOfNobody, "pwrite", 1, 1, "ENOSPC", 1, "No space left on device", Held::Old},
      {Out::TwoNamesOfNobody, "pwrite", 2, 1, "EIO", 1, "Input/output error; it now holds the new image only in part",
       Held::Other},
      {Out::TwoNamesOfNobody, "ftruncate", 1, 1, "EIO", 1,
       "Input/output error; it now holds the new image followed by the end of its old bytes", Held::ImageAndOldEnd},
      {Out::TwoNamesOfNobody, "fsync", 1, 1, "EIO", 1,
       "it holds the new image, but it cannot be synced to the disk: Input/output error", Held::Image},
      // A close that fails says so, of the file written in place as of the temporary file. The file
      // written in place is closed third: each of the two looks at whether OUT is a program or library
      // first closes a descriptor of its own.
      {Out::TwoNamesOfNobody, "close", 3, 1, "EIO", 1,
       "it holds the new image, but it cannot be closed: Input/output error", Held::Image},
      {Out::New, "close", 1, 1, "EIO", 1,
       "its temporary file in its folder velimout cannot be closed: Input/output error", Held::Old},
      {Out::New, "fsync", 1, 1, "EIO", 1,
       "its temporary file in its folder velimout cannot be synced to the disk: Input/output error", Held::Old},
      {Out::New, "fsync", 2, 1, "EIO", 1,
       "it holds the new image, but its folder cannot be synced to the disk: Input/output error", Held::Image},
      {Out::OneName, "fsync", 1, 1, "EIO", 1,
       "its temporary file in its folder velimout cannot be synced to the disk: Input/output error", Held::Old},
  };
  int number = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(outName(c.out)) + ", " + c.call + " number " + std::to_string(c.at) + " failing with " +
                 c.error);
    const std::string folder = run(number++);
    prepare(folder, c.out);
    const pid_t child = start(folder, {"FAILCALLS_CALL=" + c.call, "FAILCALLS_AT=" + std::to_string(c.at),
                                       "FAILCALLS_TIMES=" + std::to_string(c.times), "FAILCALLS_ERRNO=" + c.error,
                                       "FAILCALLS_PATH=" + watched, "TMPDIR=" + folder + "/" + watched + "tmp"});
    EXPECT_EQ(exitWithin(child), c.status);
    EXPECT_EQ(fileBytes(folder + "/said"), c.said.empty() ? std::string() : image + c.said + "\n");
    std::string problem;
    EXPECT_EQ(heldBy(folder, c.out, problem), c.held);
    EXPECT_EQ(problem, "");
  }
}

// The standard output that a signal interrupts, or that takes nothing for now, is written whole: the
// answers of codecs and info, and the image of `read --out -` into a file and into a pipe.
TEST_F(WriteFailures, EachWriteOfTheStandardOutputInterruptedOrRefusedForNowIsMadeAgain) {
  const struct {
    std::string what;
    std::vector<std::string> arguments;
    bool pipe;
  } cases[] = {
      {"codecs", {"codecs"}, false},
      {"info", {"info", file()}, false},
      {"read --out - into a file", {"read", file(), "--frame", "0", "--out", "-"}, false},
      {"read --out - into a pipe", {"read", file(), "--frame", "0", "--out", "-"}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string counts = work_.path() + "/counts";
    std::string plain;
    ASSERT_EQ(printed(c.arguments, {"FAILCALLS_COUNTS=" + counts}, c.pipe, plain), 0);
    const long writes = failCallCounts(counts)["write"];
    ASSERT_GT(writes, 0);
    for (long at = 1; at <= writes; ++at)
      for (const char *error : {"EINTR", "EAGAIN"}) {
        SCOPED_TRACE("write number " + std::to_string(at) + " failing with " + error);
        std::string got;
        EXPECT_EQ(printed(c.arguments,
                          {"FAILCALLS_CALL=write", "FAILCALLS_AT=" + std::to_string(at),
                           "FAILCALLS_ERRNO=" + std::string(error)},
                          c.pipe, got),
                  0)
            << fileBytes(work_.path() + "/said");
        EXPECT_TRUE(got == plain) << got.size() << " bytes of " << plain.size();
      }
  }
}

// A temporary file that cannot be removed is named, and the run does not end clean: the renamed file's
// stand-in after a write that failed (here past the file size limit), and the named stand-in of a file
// without a name where the file system makes none, in a folder that keeps its entries (append-only).
TEST_F(WriteFailures, ATemporaryFileThatCannotBeRemovedIsNamed) {
  const std::string folder = run(0);
  prepare(folder, Out::New);
  const struct rlimit limit = {100000, RLIM_INFINITY}, none = {RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const pid_t child = start(folder, {"FAILCALLS_CALL=unlink", "FAILCALLS_TIMES=1000", "FAILCALLS_PATH=" + watched});
  setrlimit(RLIMIT_FSIZE, &none);
  EXPECT_EQ(exitWithin(child), 1);
  std::vector<std::string> left;
  for (const auto &entry : fs::directory_iterator(folder + "/" + watched))
    left.push_back(entry.path().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".o.pgm.", 0), 0u) << left[0];
  EXPECT_EQ(fileBytes(folder + "/said"), "velim: cannot write velimout/o.pgm: File too large; its temporary file " +
                                             watched + "/" + left[0] +
                                             " cannot be removed (Input/output error): remove it\n");

  if (geteuid() != 0) GTEST_SKIP() << "only root makes a folder append-only";
  const std::string kept = run(1);
  prepare(kept, Out::TwoNamesOfNobody);
  std::string output;
  if (runCommand("chattr +a " + kept + "/" + watched, output, true) != 0)
    GTEST_SKIP() << "the file system makes no folder append-only: " << output;
  const pid_t second = start(kept, {"FAILCALLS_CALL=tmpfile", "FAILCALLS_TIMES=2", "FAILCALLS_ERRNO=EOPNOTSUPP"});
  const int secondExit = exitWithin(second);
  runCommand("chattr -a " + kept + "/" + watched, output, true);
  EXPECT_EQ(secondExit, 1);
  std::string standIn;
  for (const auto &entry : fs::directory_iterator(kept + "/" + watched))
    if (entry.path().filename().string().rfind(".velim.", 0) == 0) standIn = entry.path().filename().string();
  ASSERT_FALSE(standIn.empty()) << "the stand-in was removed";
  EXPECT_EQ(fileBytes(kept + "/said"),
            "velim: cannot write velimout/o.pgm: it holds the new image, but its temporary file " + watched + "/" +
                standIn + " cannot be removed (Operation not permitted): remove it\n");
  fs::remove(kept + "/" + watched + "/" + standIn);
  std::string problem;
  EXPECT_EQ(heldBy(kept, Out::TwoNamesOfNobody, problem), Held::Image);
  EXPECT_EQ(problem, "");
}

// A file system that is full: where fallocate reserves the space, the image fails before OUT is written
// over (OUT here a hole, whose bytes need space of their own); where the file system reserves none
// (fallocate answering EOPNOTSUPP), the bytes past OUT's old length are written first and cut off again,
// so that OUT keeps its old bytes under every name; and TMPDIR's folder that is full is said as such,
// with what works instead. Each case mounts a small tmpfs in a mount namespace of its own.
TEST_F(WriteFailures, AFullFileSystemFailsBeforeOutIsWrittenOver) {
  std::string output;
  if (geteuid() != 0 || runCommand("unshare -m true", output, true) != 0)
    GTEST_SKIP() << "mount namespaces are not permitted here";
  // An image of ten pages of the file system, whose unnamed copy takes ten more.
  const int rows = 100, columns = 400;
  const doqtest::DoqFileWriter writer = doqtest::DoqFileWriter::minimal(rows, columns, doqtest::PixelKind::Grey);
  ASSERT_TRUE(
      writer.write(work_.path() + "/small.doq", doqtest::patternPixels(rows, columns, doqtest::PixelKind::Grey)));
  const std::string old(4000, 'o');
  const std::string hole(40015, '\0');
  const struct {
    std::string why;
    bool asNobody;
    std::string before;  // OUT's old bytes; a hole when they are zeros
    bool reserves;       // whether fallocate works
    bool inTmpdir;       // OUT in a folder that takes no new file, TMPDIR the full file system
    std::string said;    // after "velim: cannot write "
  } cases[] = {
      {"space reserved", false, hole, true, false, "full/o.pgm: No space left on device"},
      {"space reserved, as nobody", true, hole, true, false, "full/o.pgm: No space left on device"},
      {"no space reserved", false, old, false, false, "full/o.pgm: No space left on device"},
      {"no space reserved, as nobody", true, old, false, false, "full/o.pgm: No space left on device"},
      {"TMPDIR full", true, old, true, true,
       "closed/o.pgm: its temporary file in TMPDIR's folder full cannot take the image: No space left on device; "
       "let TMPDIR name another folder, where a file as large as the image can be made, or write with --out - > "
       "closed/o.pgm"},
  };
  int number = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    const std::string folder = run(number++);
    fs::create_directories(folder + "/full");
    fs::create_directories(folder + "/closed");
    fs::permissions(folder, fs::perms(0755));
    const Owner owner = c.asNobody ? nobody_ : Owner{0, 0};
    const std::string out = c.inTmpdir ? "closed" : "full";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A tmpfs of 64 KiB holds OUT and the image's copy, but not the image over OUT as well; TMPDIR's
      // of 16 KiB does not hold the copy.
      const std::string size = c.inTmpdir ? "size=16k,mode=1777" : "size=64k,mode=0755";
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", (folder + "/full").c_str(), "tmpfs", 0, size.c_str()) != 0)
        _exit(100);
      const std::string o = folder + "/" + out + "/o.pgm";
      std::ofstream(o, std::ios::binary) << (c.before == hole ? std::string() : c.before);
      if (c.before == hole) fs::resize_file(o, hole.size());
      // Nobody may write root's OUT in root's folder, but make no file there.
      if (c.inTmpdir ? chmod(o.c_str(), 0666) != 0
                     : chown(o.c_str(), owner.user, owner.group) != 0 ||
                           chown((folder + "/" + out).c_str(), owner.user, owner.group) != 0)
        _exit(101);
      if (!c.inTmpdir) fs::create_hard_link(o, folder + "/full/l.pgm");
      const int said = open((folder + "/said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ToolStart how;
      how.folder = folder;
      how.error = said;
      how.asUser = c.asNobody;
      how.user = nobody_.user;
      how.group = nobody_.group;
      how.environment = {"TMPDIR=full"};
      if (!c.reserves)
        how.environment = preloaded(
            {"TMPDIR=full", "FAILCALLS_CALL=fallocate", "FAILCALLS_TIMES=1000", "FAILCALLS_ERRNO=EOPNOTSUPP"});
      const pid_t tool = startTool({"read", work_.path() + "/small.doq", "--frame", "0", "--out", out + "/o.pgm"}, how);
      const int status = tool > 0 ? exitWithin(tool) : -1;
      if (status < 0) _exit(102);
      // What the file system holds, copied out of the namespace.
      fs::create_directories(folder + "/seen");
      for (const auto &entry : fs::directory_iterator(folder + "/" + out))
        fs::copy_file(entry.path(), folder + "/seen/" + entry.path().filename().string());
      for (const auto &entry : fs::directory_iterator(folder + "/full"))
        if (c.inTmpdir) fs::copy_file(entry.path(), folder + "/seen/tmpdir-" + entry.path().filename().string());
      _exit(status);
    }
    EXPECT_EQ(exitWithin(child), 1) << fileBytes(folder + "/said");
    EXPECT_EQ(fileBytes(folder + "/said"), "velim: cannot write " + c.said + "\n");
    std::set<std::string> seen;
    for (const auto &entry : fs::directory_iterator(folder + "/seen")) {
      seen.insert(entry.path().filename().string());
      EXPECT_TRUE(fileBytes(entry.path().string()) == c.before)
          << entry.path().filename() << " holds " << fileBytes(entry.path().string()).size() << " bytes";
    }
    const std::set<std::string> names =
        c.inTmpdir ? std::set<std::string>{"o.pgm"} : std::set<std::string>{"l.pgm", "o.pgm"};
    EXPECT_EQ(seen, names);
  }
}

}  // namespace
