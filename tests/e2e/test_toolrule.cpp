// OUT and GDAL's log answer to one rule of the files velim keeps: the same file is refused as either, by
// any command that may write it (PROJ's user folder for a read that never loads PROJ; a program or library
// that nothing has loaded yet). A question of the rule that the system cannot answer (a look-up, a folder
// listing, /proc) refuses in words, and OUT is left as it was: a failure is never taken for "not that
// file".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "MG3LosslessImage.h"
#include "MrSIDSamples.h"

namespace fs = std::filesystem;

namespace {

const std::string choose = "; choose another --out",
                  emptied = "; GDAL would empty it at its first message: let CPL_LOG name another file";

class ToolRule : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> samples;
    ASSERT_TRUE(makeSamples(at("samples"), samples));
    fs::create_directories(at("work"));
    fs::create_directories(at("xdg/proj"));
    std::ofstream(at("xdg/proj/proj.db")) << "PROJ's database\n";
    fs::copy_file("/bin/true", at("work/program"));
    std::ofstream(at("work/o.pgm")) << "earlier\n";
    std::ofstream(at("work/reg.txt")) << "Software\\Morvane\\Enablers\\Morvane Kestrin|LangAbbrev|enu\n";
    fs::create_directories(at("proj"));
    std::ofstream(at("proj/proj.db")) << "a database\n";
    fs::create_hard_link(at("proj/proj.db"), at("work/db-link"));
    fs::create_directories(at("plugins"));
    for (const char *name : {"doqcodec.so", "doqcodecenu.dll"})
      fs::copy_file(binFolder() + "/" + name, at(std::string("plugins/") + name));
    std::ofstream(at("plugins/extra.so")) << "a library of the plug-in folder\n";
    fs::create_hard_link(at("plugins/extra.so"), at("work/extra-link"));
  }

  std::string at(const std::string &path) const { return work_.path() + "/" + path; }

  // The exit status of velim with the settings before it, run in the work folder with its standard
  // output into `out`; `err` what it said.
  int run(const std::string &settings, const std::string &arguments, std::string &err,
          const std::string &out = "/dev/null") {
    std::string ignored;
    const int status = runCommand("(cd " + work_.path() + " && " + settings + " " + VELIM_TOOL + " " + arguments +
                                      " >" + out + " 2>" + at("err") + ")",
                                  ignored, false);
    err = fileBytes(at("err"));
    return status;
  }

  TempFolder work_;
};

TEST_F(ToolRule, OutAndGdalsLogAreRefusedTheSameFiles) {
  const std::string grey = "samples/doq/grey.doq", utm = "samples/sid/mg3utm.sid";
  const struct {
    std::string settings, file, why;
  } cases[] = {
      {"XDG_DATA_HOME=" + at("xdg"), "xdg/proj/proj.db", " is a file of PROJ's data folder " + at("xdg/proj")},
      {"XDG_DATA_HOME=" + at("xdg"), "xdg/proj/new.pgm", " lies in PROJ's data folder " + at("xdg/proj")},
      {"", "work/program", " is a program or library (an ELF file), which velim may load"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings + " " + c.file);
    const bool existed = fs::exists(at(c.file));
    const std::string before = existed ? fileBytes(at(c.file)) : "";
    std::string err;
    EXPECT_EQ(run(c.settings, "read " + grey + " --frame 0 --out " + c.file, err), 1);
    EXPECT_EQ(err, "velim: " + c.file + c.why + choose + "\n");
    EXPECT_EQ(run(c.settings + " CPL_LOG=" + c.file, "info " + utm, err), 1);
    EXPECT_EQ(err, "velim: CPL_LOG's file " + c.file + c.why + emptied + "\n");
    EXPECT_EQ(fs::exists(at(c.file)), existed);
    if (existed) {
      EXPECT_TRUE(fileBytes(at(c.file)) == before);
    }
  }
}

// GDAL's log is a file velim keeps only where GDAL may write it: a MrSID read may not write its image where
// GDAL writes its messages, and a DOQ read, which never loads GDAL, may.
TEST_F(ToolRule, GdalsLogIsKeptOnlyWhereGdalMayWriteIt) {
  std::string err;
  ASSERT_EQ(run("", "read samples/doq/grey.doq --frame 0 --out work/grey.pgm", err), 0) << err;
  const std::string out = at("work/out.pgm");
  EXPECT_EQ(run("CPL_LOG=/dev/stdout", "read samples/doq/grey.doq --frame 0 --out -", err, out), 0) << err;
  EXPECT_TRUE(fileBytes(out) == fileBytes(at("work/grey.pgm")));
  EXPECT_EQ(run("CPL_LOG=/dev/stdout", "read samples/sid/mg3utm.sid --frame 0 --out -", err, out), 1);
  EXPECT_EQ(err,
            "velim: the standard output is the same file as /dev/stdout, GDAL's log file (CPL_LOG)" + choose + "\n");
}

// Each row makes one call of the rule's questions fail, every time it is made.
TEST_F(ToolRule, AQuestionTheSystemCannotAnswerRefusesAndLeavesOut) {
  const std::string read = "read samples/doq/grey.doq --frame 0 --out ",
                    preload = "LD_PRELOAD=" FAILCALLS_LIBRARY
                              " ASAN_OPTIONS=verify_asan_link_order=0 FAILCALLS_TIMES=100000 ";
  const struct {
    std::string settings, out, said;
  } cases[] = {
      {"VELIM_REGISTRY=work/reg.txt FAILCALLS_CALL=stat FAILCALLS_PATH=reg.txt", "work/o.pgm",
       "cannot tell whether it is work/reg.txt, the registry file (VELIM_REGISTRY): Input/output error"},
      {"FAILCALLS_CALL=stat FAILCALLS_PATH=o.pgm", "work/o.pgm",
       "cannot tell whether it is a file velim must keep: Input/output error"},
      {"PROJ_DATA=" + at("proj") + " FAILCALLS_CALL=readdir FAILCALLS_PATH=" + at("proj"), "work/db-link",
       "cannot tell whether it is a file of PROJ's data folder " + at("proj") + ": Input/output error"},
      {"FAILCALLS_CALL=opendir FAILCALLS_AT=2 FAILCALLS_PATH=plugins", "work/extra-link --plugin-dir plugins",
       "cannot tell whether it is a file velim must keep: the plug-in folder plugins cannot be read: Input/output "
       "error"},
      {"FAILCALLS_CALL=opendir FAILCALLS_PATH=/proc/self/fd", "work/o.pgm",
       "cannot tell whether it is a file velim has open: /proc/self/fd cannot be read: Input/output error"},
      {"FAILCALLS_CALL=open FAILCALLS_PATH=/proc/self/maps", "work/o.pgm",
       "cannot tell whether it is a file velim has mapped: /proc/self/maps cannot be read: Input/output error"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string out = c.out.substr(0, c.out.find(' '));
    const std::string before = fileBytes(at(out));
    std::string err;
    EXPECT_EQ(run(preload + c.settings, read + c.out, err), 1);
    EXPECT_EQ(err, "velim: " + out + ": " + c.said + "\n");
    EXPECT_TRUE(fileBytes(at(out)) == before) << fileBytes(at(out)).size() << " bytes";
  }
}

}  // namespace
