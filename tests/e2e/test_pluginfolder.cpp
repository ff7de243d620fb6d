// The folder velim loads its plug-ins from: velim's own, and never the current folder by default, even
// where /proc cannot be read to find velim; every `*codec.so` in it is loaded or said, whatever kind of
// file it is; and a folder that cannot be listed to its end is said, never taken for one of fewer
// plug-ins, while a listing that a signal interrupts goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "E2eSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string failing = "LD_PRELOAD=" FAILCALLS_LIBRARY " ASAN_OPTIONS=verify_asan_link_order=0 ";

class PluginFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of fastcodec.so where a user's current folder would hold it.
    fs::create_directories(at("current"));
    for (const char *name : {"fastcodec.so", "fastcodecenu.dll"})
      fs::copy_file(binFolder() + "/" + name, at(std::string("current/") + name));
    std::string listed;
    ASSERT_EQ(runCommand(std::string(VELIM_TOOL) + " codecs --plugin-dir " + at("current"), listed, false), 0);
    ASSERT_NE(listed.find("\"plugin\": \"fastcodec.so\""), std::string::npos) << listed;
  }

  std::string at(const std::string &path) const { return work_.path() + "/" + path; }

  // The exit status of the shell line, run in `folder`, and what it wrote (stderr after stdout).
  int run(const std::string &line, const std::string &folder, std::string &out, std::string &err) {
    std::string ignored;
    const int status =
        runCommand("(cd " + folder + " && { " + line + "; } >" + at("out") + " 2>" + at("err") + ")", ignored, false);
    out = fileBytes(at("out"));
    err = fileBytes(at("err"));
    return status;
  }

  TempFolder work_;
};

// Where the system cannot say which file velim is, `codecs` in a folder that holds a plug-in loads none of
// it: it says why, and names the way to load one. A folder named on the command line is loaded.
TEST_F(PluginFolder, NoPluginIsLoadedFromTheCurrentFolderWhereVelimsOwnIsUnknown) {
  const std::string tool = VELIM_TOOL;
  // Each way runs `codecs` and the words given after it.
  std::vector<std::pair<std::string, std::function<std::string(const std::string &)>>> ways = {
      {"readlink of /proc/self/exe fails", [&](const std::string &words) {
         return failing + "FAILCALLS_CALL=readlink FAILCALLS_PATH=/proc/self/exe FAILCALLS_TIMES=1000 " +
                "FAILCALLS_ERRNO=ENOENT " + tool + " codecs" + words;
       }}};
  // A mount namespace whose /proc is an empty folder, as a container without /proc has it; root only, and
  // not under AddressSanitizer, whose runtime cannot start without /proc.
#ifndef __SANITIZE_ADDRESS__
  std::string ignored;
  if (runCommand("unshare -m true", ignored, false) == 0)
    ways.push_back({"/proc is an empty tmpfs", [&](const std::string &words) {
                      return "unshare -m sh -c 'mount -t tmpfs none /proc && exec " + tool + " codecs" + words + "'";
                    }});
#endif
  for (const auto &[way, line] : ways) {
    SCOPED_TRACE(way);
    std::string out, err;
    EXPECT_EQ(run(line(""), at("current"), out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err,
              "velim: velim's own folder, which holds its plug-ins, cannot be found (/proc/self/exe cannot be read: No "
              "such file or directory): name their folder with --plugin-dir\n");
    EXPECT_EQ(run(line(" --plugin-dir ."), at("current"), out, err), 0) << err;
    EXPECT_NE(out.find("\"plugin\": \"fastcodec.so\""), std::string::npos) << out;
  }
}

// A FIFO, a link to a device, a folder and a link to nothing, each named as a plug-in, beside a plug-in
// that loads: each is listed with why it is not loaded, and said; none is waited on.
TEST_F(PluginFolder, EveryPluginNameIsLoadedOrSaid) {
  const std::string folder = at("odd");
  fs::create_directories(folder);
  for (const char *name : {"doqcodec.so", "doqcodecenu.dll"})
    fs::copy_file(binFolder() + "/" + name, folder + "/" + name);
  ASSERT_EQ(mkfifo((folder + "/fifocodec.so").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", folder + "/devcodec.so");
  fs::create_directories(folder + "/dircodec.so");
  fs::create_symlink("none.so", folder + "/gonecodec.so");
  const std::string said[] = {
      folder + "/devcodec.so: it is a device, not a regular file",
      folder + "/dircodec.so: Is a directory",
      folder + "/fifocodec.so: it is a FIFO, not a regular file",
      folder + "/gonecodec.so: cannot open shared object file: No such file or directory",
  };
  std::string out, err;
  EXPECT_EQ(run("timeout 20 " + std::string(VELIM_TOOL) + " codecs --plugin-dir " + folder, folder, out, err), 1);
  std::string lines;
  for (const std::string &line : said) lines += "velim: " + line + "\n";
  EXPECT_EQ(err, lines);
  EXPECT_NE(out.find("\"plugin\": \"doqcodec.so\""), std::string::npos) << out;
  for (const char *name : {"devcodec.so", "dircodec.so", "fifocodec.so", "gonecodec.so"})
    EXPECT_NE(out.find(std::string("\"plugin\": \"") + name + "\",\n    \"error\""), std::string::npos) << name << out;
}

// The plug-in folder listed by a system whose calls fail: a failure ends the listing and is said, and an
// interrupted call is made again.
TEST_F(PluginFolder, AListingThatFailsIsSaidAndOneInterruptedGoesOn) {
  const std::string folder = at("current");
  std::string plain, err;
  ASSERT_EQ(run(std::string(VELIM_TOOL) + " codecs --plugin-dir " + folder, folder, plain, err), 0) << err;
  const struct {
    std::string call, error;
    int status;
    std::string said;
  } cases[] = {
      {"opendir", "EIO", 1, "cannot read the plug-in folder " + folder + ": Input/output error"},
      {"readdir", "EIO", 1, "cannot read the plug-in folder " + folder + ": Input/output error"},
      {"opendir", "EINTR", 0, ""},
      {"readdir", "EINTR", 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call + " " + c.error);
    std::string out;
    const std::string settings =
        failing + "FAILCALLS_CALL=" + c.call + " FAILCALLS_ERRNO=" + c.error + " FAILCALLS_PATH=" + folder + " ";
    EXPECT_EQ(run(settings + VELIM_TOOL + " codecs --plugin-dir " + folder, folder, out, err), c.status);
    EXPECT_EQ(err, c.said.empty() ? "" : "velim: " + c.said + "\n");
    EXPECT_EQ(out, c.status == 0 ? plain : "");
  }
}

}  // namespace
