// The settings users give velim for GDAL and PROJ, as they set them every day: CPL_LOG naming /dev/null,
// a terminal, or velim's own standard output or error whatever it is (a pipe, a pseudo-terminal, a
// file), which leave every command as it is without CPL_LOG; CPL_LOG naming what GDAL could wait on, or a
// file velim must keep (PROJ's user folder among them, from XDG_DATA_HOME or HOME, as root and as
// nobody), refused in words by the commands that may load GDAL and by no other; GDAL's messages on
// stderr only where CPL_LOG sends them; and GDAL_DATA, PROJ_DATA and PROJ_LIB empty (read as not set)
// or of no use (said in one line, the read going on).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CapturedRun.h"
#include "E2eSupport.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"

namespace fs = std::filesystem;

namespace {

const std::string emptied = "; GDAL would empty it at its first message: let CPL_LOG name another file",
                  oneOfThem =
                      "; GDAL's log may be a regular file, /dev/null, a terminal, or velim's standard output or "
                      "error: let CPL_LOG name one",
                  noText = ": images get no coordinate-system text (WKT)",
                  unknownCode = "ERROR 1: PROJ: proj_create_from_database: crs not found\n";

class ToolSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reachable by nobody, as the files below are.
    fs::permissions(work_.path(), fs::perms(0755));
    ASSERT_TRUE(makeSamples(at("samples"), samples_));
    // Placed by an EPSG code that is in none of GDAL's and PROJ's tables, so that GDAL reports it, twice.
    mg3test::LosslessImage unknown = sidsamples::mg3Sample(64, 48, 1, 8, 2);
    unknown.record = mg3test::PropertiesRecord{};
    unknown.record->geo = std::vector<double>{440720, 3751320, 0, 0, 30, -30};
    unknown.classical = sidsamples::epsgPlacementBlock(12345, 440720, 3751320, 30);
    unknown_ = at("samples/sid/unknownepsg.sid");
    ASSERT_TRUE(sidsamples::writeFile(unknown_, mg3test::writeLosslessFile(unknown)));
    fs::create_directories(at("captures"));
    utm_ = at("samples/sid/mg3utm.sid");
  }

  std::string at(const std::string &path) const { return work_.path() + "/" + path; }

  CapturedRun run(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
                  ErrorStream errors = ErrorStream::Pipe) {
    ToolStart start;
    start.environment = environment;
    return runCaptured(arguments, at("captures"), errors, start);
  }

  // Every command of the README's samples: the plug-ins, and info and read of each sample.
  std::vector<std::vector<std::string>> everyCommand() const {
    std::vector<std::vector<std::string>> commands{{"codecs"}};
    for (const std::string &sample : samples_) {
      commands.push_back({"info", sample});
      commands.push_back({"read", sample, "--frame", "0", "--out", "-"});
    }
    return commands;
  }

  TempFolder work_;
  std::vector<std::string> samples_;
  std::string unknown_, utm_;
};

std::string words(const std::vector<std::string> &arguments) {
  std::string text;
  for (const std::string &word : arguments) text += " " + word;
  return text;
}

TEST_F(ToolSettings, TheLogsUsersSetLeaveEveryCommandAsWithout) {
  const struct {
    const char *log;
    ErrorStream errors;
    const char *name;
  } settings[] = {
      {"/dev/null", ErrorStream::Pipe, "/dev/null"},
      {"/dev/stderr", ErrorStream::Pipe, "the standard error, a pipe"},
      {"/dev/stderr", ErrorStream::Terminal, "the standard error, a terminal"},
      {"/dev/stderr", ErrorStream::File, "the standard error, a file"},
      {"/proc/self/fd/2", ErrorStream::Terminal, "the standard error by its descriptor, a terminal"},
  };
  for (const std::vector<std::string> &command : everyCommand()) {
    const CapturedRun plain = run(command, {});
    ASSERT_EQ(plain.status, 0) << words(command) << ": " << plain.err;
    for (const auto &setting : settings) {
      SCOPED_TRACE(std::string(setting.name) + ":" + words(command));
      const CapturedRun logged = run(command, {std::string("CPL_LOG=") + setting.log}, setting.errors);
      EXPECT_EQ(logged.status, 0);
      EXPECT_EQ(logged.err, "");
      EXPECT_TRUE(logged.out == plain.out) << logged.out.size() << " bytes for " << plain.out.size();
    }
  }
}

// GDAL waits on a FIFO that nobody reads, and writes into a socket, a disk or a folder nothing it
// should: refused where GDAL may be loaded, and of no matter anywhere else.
TEST_F(ToolSettings, ALogGdalCouldWaitOnIsRefusedOnlyWhereGdalMayLoad) {
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = at("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(bind(listening, reinterpret_cast<struct sockaddr *>(&address), sizeof address), 0);
  fs::create_directories(at("folder"));
  struct Log {
    std::string path, refusal;
  };
  std::vector<Log> logs = {
      {at("fifo"), "it is a FIFO, on which GDAL could wait"},
      {socketPath, "it is a socket"},
      {at("folder"), "it is a folder"},
      {"/dev/zero", "it is a device that is neither /dev/null nor a terminal"},
  };
  // A block device can be made by root only.
  if (mknod(at("disk").c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0)
    logs.push_back({at("disk"), "it is a block device"});
  for (const Log &log : logs) {
    for (const std::vector<std::string> &command : everyCommand()) {
      SCOPED_TRACE(log.path + ":" + words(command));
      const bool sid =
          command.size() > 1 && command[1].size() > 4 && command[1].substr(command[1].size() - 4) == ".sid";
      const CapturedRun logged = run(command, {"CPL_LOG=" + log.path});
      EXPECT_EQ(logged.status, sid ? 1 : 0);
      EXPECT_EQ(logged.err, sid ? "velim: CPL_LOG's file " + log.path + ": " + log.refusal + oneOfThem + "\n" : "");
    }
  }
  close(listening);
}

// PROJ reads its user folder first, and keeps its downloads there: from XDG_DATA_HOME, or else from a
// HOME the user may write into. A log there, PROJ's database or a new file, is refused, as root and as
// nobody, and the database keeps its bytes.
TEST_F(ToolSettings, ALogInProjsUserFolderIsRefusedAndTheFolderKeepsItsFiles) {
  const struct passwd *nobody = getpwnam("nobody");
  std::vector<bool> users = {false};
  if (geteuid() == 0 && nobody != nullptr) users.push_back(true);
  for (const bool asNobody : users) {
    for (const bool fromXdg : {true, false}) {
      SCOPED_TRACE(std::string(asNobody ? "nobody" : "the test's user") + (fromXdg ? ", XDG_DATA_HOME" : ", HOME"));
      const std::string base = at(asNobody ? "nobody" : "user"),
                        folder = base + (fromXdg ? "/proj" : "/.local/share/proj");
      fs::create_directories(folder);
      std::ofstream(folder + "/proj.db") << "PROJ's database\n";
      if (asNobody)
        for (const std::string &path : {base, base + "/.local", base + "/.local/share", folder, folder + "/proj.db"})
          if (fs::exists(path)) {
            ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
          }
      ToolStart start;
      start.asUser = asNobody;
      if (asNobody) {
        start.user = nobody->pw_uid;
        start.group = nobody->pw_gid;
      }
      // The test's own XDG_DATA_HOME, if any, goes for the HOME cases.
      const char *xdg = std::getenv("XDG_DATA_HOME");
      const std::string savedXdg = xdg != nullptr ? xdg : "";
      if (!fromXdg) unsetenv("XDG_DATA_HOME");
      for (const std::string &log : {folder + "/proj.db", folder + "/new.log"}) {
        start.environment = {(fromXdg ? "XDG_DATA_HOME=" : "HOME=") + base, "CPL_LOG=" + log};
        const CapturedRun logged = runCaptured({"info", unknown_}, at("captures"), ErrorStream::Pipe, start);
        EXPECT_EQ(logged.status, 1);
        const std::string what =
            log == folder + "/proj.db" ? " is a file of PROJ's data folder " : " lies in PROJ's data folder ";
        EXPECT_EQ(logged.err, "velim: CPL_LOG's file " + log + what + folder + emptied + "\n");
      }
      if (xdg != nullptr) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
      EXPECT_EQ(fileBytes(folder + "/proj.db"), "PROJ's database\n");
      EXPECT_FALSE(fs::exists(folder + "/new.log"));
    }
  }
}

// GDAL reports the unknown EPSG code twice. Its lines reach stderr only where CPL_LOG names it, there
// after what velim wrote before them and before what it wrote after, nothing emptied; never GDAL's
// fallback to stderr for a log it cannot open.
TEST_F(ToolSettings, GdalsMessagesReachStderrOnlyWhereCplLogSendsThem) {
  const std::string missing = at("none/gdal.log");
  const std::string threads = "velim: QV_DECODE_THREADS \"0\" is refused";
  const struct {
    std::string log;
    bool append;
    std::string before;  // stderr's file before the run
    std::string err;     // it begins so
  } cases[] = {
      {"", false, "", ""},
      {"CPL_LOG=", false, "", ""},
      {"CPL_LOG=" + missing, false, "",
       "velim: CPL_LOG's file " + missing +
           " cannot be opened: No such file or directory; GDAL's messages are "
           "not logged\n" +
           threads},
      {"CPL_LOG=/dev/stderr", false, "", unknownCode + unknownCode + threads},
      {"CPL_LOG=/dev/stderr", true, "earlier\n", "earlier\n" + unknownCode + unknownCode + threads},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.log + (c.append ? " appended" : ""));
    ToolStart start;
    start.environment = {"QV_DECODE_THREADS=0"};
    if (!c.log.empty()) start.environment.push_back(c.log);
    const CapturedRun read = runCaptured({"read", unknown_, "--frame", "0", "--out", at("captures/o.pgm")},
                                         at("captures"), ErrorStream::File, start, c.before, c.append);
    EXPECT_EQ(read.status, 0);
    if (c.err.empty()) {
      EXPECT_EQ(read.err.find("ERROR"), std::string::npos) << read.err;
    } else {
      EXPECT_EQ(read.err.substr(0, c.err.size()), c.err) << read.err;
      EXPECT_EQ(read.err.back(), '\n') << read.err;
    }
  }
}

// GDAL's lines sent to a standard error that takes nothing for now (a non-blocking pipe that is full)
// wait for it, as velim's own output does, rather than being lost.
TEST_F(ToolSettings, GdalsLinesWaitForAFullStandardError) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ASSERT_EQ(fcntl(pipe[1], F_SETFL, fcntl(pipe[1], F_GETFL) | O_NONBLOCK), 0);
  std::string filler;
  for (char block[4096] = {'.'}; write(pipe[1], block, sizeof block) > 0;) filler.append(block, sizeof block);
  ToolStart start;
  start.environment = {"CPL_LOG=/dev/stderr"};
  start.error = pipe[1];
  const pid_t child = startTool({"read", unknown_, "--frame", "0", "--out", at("captures/o.pgm")}, start);
  close(pipe[1]);
  // The pipe is read only once GDAL's first line has found it full.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string err = readUntilClosed(pipe[0]);
  close(pipe[0]);
  EXPECT_EQ(exitWithin(child), 0);
  EXPECT_TRUE(err.substr(0, filler.size()) == filler) << err.size() << " bytes";
  EXPECT_EQ(err.substr(filler.size()), unknownCode + unknownCode);
}

// A setting that leaves GDAL or PROJ without its data is said in one line naming it, and the file is
// read without its coordinate-system text; an empty one is read as none.
TEST_F(ToolSettings, GdalAndProjDataSettingsAreSaidOrReadAsNone) {
  std::ofstream(at("file")) << "not a folder\n";
  // A proj.db that begins as an SQLite database does and holds nothing more.
  fs::create_directory(at("header"));
  std::ofstream(at("header") + "/proj.db", std::ios::binary)
      << std::string("SQLite format 3\0", 16) + std::string(84, '\0');
  ASSERT_EQ(mkfifo(at("datafifo").c_str(), 0600), 0);
  const CapturedRun plain = run({"info", utm_}, {});
  ASSERT_EQ(plain.status, 0);
  ASSERT_NE(plain.out.find("\"unitsName\": \"metres\""), std::string::npos) << plain.out;
  const struct {
    std::vector<std::string> environment;
    std::string said;  // empty: the plain run's answer, nothing said
  } cases[] = {
      {{"GDAL_DATA="}, ""},
      {{"PROJ_DATA="}, ""},
      {{"PROJ_LIB="}, ""},
      {{"GDAL_DATA=" + at("none")}, "GDAL_DATA names " + at("none") + ", which does not exist"},
      {{"GDAL_DATA=" + at("file")}, "GDAL_DATA names " + at("file") + ", which is not a folder"},
      {{"GDAL_DATA=" + at("datafifo")}, "GDAL_DATA names " + at("datafifo") + ", which is not a folder"},
      {{"PROJ_DATA=" + at("none")}, "PROJ_DATA names " + at("none") + ", where PROJ finds no proj.db it can open"},
      {{"PROJ_LIB=" + at("none")}, "PROJ_LIB names " + at("none") + ", where PROJ finds no proj.db it can open"},
      {{"PROJ_DATA=" + at("header")}, "PROJ_DATA names " + at("header") + ", where PROJ finds no proj.db it can open"},
      {{"PROJ_DATA=", "PROJ_LIB=" + at("none")},
       "PROJ_LIB names " + at("none") + ", where PROJ finds no proj.db it can open"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(words(c.environment));
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"info", utm_},
          std::vector<std::string>{"read", utm_, "--frame", "0", "--out", "-"}}) {
      const CapturedRun setting = run(command, c.environment);
      EXPECT_EQ(setting.status, 0);
      if (c.said.empty()) {
        EXPECT_EQ(setting.err, "");
        if (command[0] == "info") {
          EXPECT_EQ(setting.out, plain.out);
        }
      } else {
        EXPECT_EQ(setting.err, "velim: " + c.said + noText + "\n");
        if (command[0] == "info") {
          EXPECT_NE(setting.out.find("\"unitsName\": \"unknown\""), std::string::npos);
        }
      }
    }
  }
}

}  // namespace
