// How `velim read` gives an existing OUT its image: every name of the file holds it afterwards, and the
// file keeps its owner, group and mode, as gdal_translate leaves it, also where a rename could not keep
// them (hard links, another user's file, a mount point, a folder that takes no new file); a read that
// fails before the image is whole leaves the file as it was, and an OUT that cannot be written is
// refused before anything is read. The cases of another user run as nobody, and need root.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DoqFileWriter.h"
#include "E2eSupport.h"

namespace fs = std::filesystem;

namespace {

struct Owner {
  uid_t user;
  gid_t group;
};

class ToolOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other users reach the files through the work folder.
    fs::permissions(work_.path(), fs::perms(0755));
    std::vector<std::string> samples;
    ASSERT_TRUE(makeSamples(at("samples"), samples));
    // A grey DOQ image whose pixels end in row 36 of 48: its read fails once OUT is open.
    const doqtest::DoqFileWriter grey = doqtest::DoqFileWriter::full(48, 64, doqtest::PixelKind::Grey);
    std::vector<std::uint8_t> pixels = doqtest::patternPixels(48, 64, doqtest::PixelKind::Grey);
    pixels.resize(36 * 64 + 16);
    ASSERT_TRUE(grey.write(at("samples/doq/cut.doq"), pixels));
    std::string error;
    ASSERT_EQ(read("samples/doq/grey.doq", at("image.pgm"), false, {}, error), 0) << error;
    image_ = fileBytes(at("image.pgm"));
    fs::remove(at("image.pgm"));
    const struct passwd *nobody = getpwnam("nobody");
    if (nobody != nullptr) nobody_ = Owner{nobody->pw_uid, nobody->pw_gid};
  }

  std::string at(const std::string &path) const { return work_.path() + "/" + path; }

  // Reads frame 0 of the sample into OUT, as nobody when asked; answers the exit status, and what velim
  // said on stderr in `error`.
  int read(const std::string &file, const std::string &out, bool asNobody, const std::vector<std::string> &environment,
           std::string &error) {
    const std::string said = captures_.path() + "/stderr";
    const int descriptor = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ToolStart start;
    start.folder = work_.path();
    start.error = descriptor;
    start.environment = environment;
    start.asUser = asNobody;
    start.user = nobody_.user;
    start.group = nobody_.group;
    const pid_t child = startTool({"read", file, "--frame", "0", "--out", out}, start);
    close(descriptor);
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) return -1;
    error = fileBytes(said);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A file of the work folder holding `bytes`, of that owner and mode.
  void makeFile(const std::string &path, const std::string &bytes, Owner owner, mode_t mode) {
    std::ofstream(at(path), std::ios::binary) << bytes;
    ASSERT_EQ(chown(at(path).c_str(), owner.user, owner.group), 0);
    ASSERT_EQ(chmod(at(path).c_str(), mode), 0);
  }

  // Every name holds the bytes, and is the same file as before, of that owner and mode.
  void expectFile(const std::vector<std::string> &names, ino_t inode, const std::string &bytes, Owner owner,
                  mode_t mode) {
    for (const std::string &name : names) {
      SCOPED_TRACE(name);
      struct stat info;
      ASSERT_EQ(stat(at(name).c_str(), &info), 0);
      EXPECT_EQ(info.st_ino, inode);
      EXPECT_TRUE(fileBytes(at(name)) == bytes) << fileBytes(at(name)).size() << " bytes";
      EXPECT_EQ(info.st_uid, owner.user);
      EXPECT_EQ(info.st_gid, owner.group);
      EXPECT_EQ(info.st_mode & 07777, mode);
    }
  }

  ino_t inodeOf(const std::string &path) {
    struct stat info;
    return stat(at(path).c_str(), &info) == 0 ? info.st_ino : 0;
  }

  // The names in a folder of the work folder.
  std::set<std::string> namesIn(const std::string &folder) {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(at(folder))) names.insert(entry.path().filename().string());
    return names;
  }

  TempFolder work_, captures_;
  std::string image_;
  Owner nobody_{65534, 65534};
};

const Owner root{0, 0};

TEST_F(ToolOutput, AnotherUsersFileOfTwoNamesKeepsThemItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "the file is given to another user by root";
  fs::create_directories(at("out"));
  makeFile("out/t.pgm", "earlier", Owner{nobody_.user, 0}, 0640);
  fs::create_hard_link(at("out/t.pgm"), at("out/t2.pgm"));
  const ino_t inode = inodeOf("out/t.pgm");
  std::string error;
  // A read that fails leaves both names as they were, and no file beside them.
  EXPECT_EQ(read("samples/doq/cut.doq", "out/t.pgm", false, {}, error), 1);
  EXPECT_NE(error.find("samples/doq/cut.doq: "), std::string::npos) << error;
  expectFile({"out/t.pgm", "out/t2.pgm"}, inode, "earlier", Owner{nobody_.user, 0}, 0640);
  EXPECT_EQ(read("samples/doq/grey.doq", "out/t2.pgm", false, {}, error), 0) << error;
  EXPECT_EQ(error, "");
  expectFile({"out/t.pgm", "out/t2.pgm"}, inode, image_, Owner{nobody_.user, 0}, 0640);
  EXPECT_EQ(namesIn("out"), (std::set<std::string>{"t.pgm", "t2.pgm"}));
}

TEST_F(ToolOutput, AFileMountedOverOutGetsTheImage) {
  std::string ignored;
  if (geteuid() != 0 || runCommand("unshare -m true", ignored, true) != 0)
    GTEST_SKIP() << "mount namespaces are not permitted here";
  makeFile("mounted.pgm", "mounted", root, 0644);
  makeFile("out.pgm", "under the mount", root, 0644);
  std::string output;
  EXPECT_EQ(runCommand("cd " + work_.path() + " && unshare -m sh -c 'mount --bind mounted.pgm out.pgm && " +
                           VELIM_TOOL + " read samples/doq/grey.doq --frame 0 --out out.pgm'",
                       output, true),
            0)
      << output;
  EXPECT_EQ(output, "");
  EXPECT_TRUE(fileBytes(at("mounted.pgm")) == image_);
  EXPECT_EQ(fileBytes(at("out.pgm")), "under the mount");
}

TEST_F(ToolOutput, AFolderThatTakesNoNewFileStillHasItsFilesWrittenOrRefusesBeforeReading) {
  if (geteuid() != 0) GTEST_SKIP() << "the cases run as nobody over root's files";
  fs::create_directories(at("sticky"));
  fs::permissions(at("sticky"), fs::perms(01777));
  fs::create_directories(at("closed"));
  fs::permissions(at("closed"), fs::perms(0755));
  fs::create_directories(at("tmp"));
  fs::permissions(at("tmp"), fs::perms(01777));
  const struct {
    std::string file, out;
    mode_t mode;        // of root's OUT, made before; 0 when there is none
    std::string tmp;    // TMPDIR, from the work folder
    int status;         // the refusals read the cut image: their words show that it was not read
    std::string error;  // stderr without "velim: " and the newline
  } cases[] = {
      // Another user's file in a sticky folder, and a file in a folder the user may not add to.
      {"samples/doq/grey.doq", "sticky/f.pgm", 0666, "tmp", 0, ""},
      {"samples/doq/grey.doq", "closed/f.pgm", 0666, "tmp", 0, ""},
      {"samples/doq/grey.doq", "closed/f.pgm", 0666, "closed", 1,
       "cannot write closed/f.pgm: no temporary file may be made in its folder closed nor in closed: Permission "
       "denied"},
      {"samples/doq/cut.doq", "closed/new.pgm", 0, "tmp", 1,
       "cannot write closed/new.pgm: no new file may be made in its folder closed: Permission denied"},
      {"samples/doq/cut.doq", "sticky/f.pgm", 0644, "tmp", 1, "cannot write sticky/f.pgm: Permission denied"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.out + " with TMPDIR " + c.tmp);
    if (c.mode != 0) makeFile(c.out, "earlier", root, c.mode);
    const ino_t inode = inodeOf(c.out);
    std::string error;
    EXPECT_EQ(read(c.file, c.out, true, {"TMPDIR=" + c.tmp}, error), c.status) << error;
    EXPECT_EQ(error, c.error.empty() ? std::string() : "velim: " + c.error + "\n");
    if (c.mode != 0)
      expectFile({c.out}, inode, c.status == 0 ? image_ : "earlier", root, c.mode);
    else
      EXPECT_FALSE(fs::exists(at(c.out)));
    // The image waited in a file without a name: nothing is left of it.
    EXPECT_TRUE(namesIn("tmp").empty());
    fs::remove(at(c.out));
    EXPECT_TRUE(namesIn("sticky").empty() && namesIn("closed").empty());
  }
}

// A file that the codec opens only once rows are read is asked about again before OUT gets the image:
// OUT is refused as that file, under its own name (written through a rename) and under another (written
// in place), and keeps its bytes.
TEST_F(ToolOutput, AFileTheCodecOpensWhileRowsAreReadIsNeverOut) {
  const Owner self{geteuid(), getegid()};
  makeFile("held.pgm", "held", self, 0644);
  fs::create_directories(at("linked"));
  makeFile("linked/held.pgm", "held", self, 0644);
  fs::create_hard_link(at("linked/held.pgm"), at("linked/link.pgm"));
  const struct {
    std::string held, out;
  } cases[] = {{at("held.pgm"), at("held.pgm")}, {at("linked/held.pgm"), at("linked/link.pgm")}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.out);
    std::ofstream(at("image.open")) << c.held << "\n";
    std::string said;
    EXPECT_EQ(runCommand(std::string(VELIM_TOOL) + " read " + at("image.open") + " --frame 0 --out " + c.out +
                             " --plugin-dir " + OPENING_PLUGIN_DIR,
                         said, true),
              1);
    const std::string taken = c.out == c.held ? c.out + " is open in velim"
                                              : c.out + " is the same file as " + c.held + ", which velim has open";
    EXPECT_EQ(said, "velim: " + taken + "; choose another --out\n");
    EXPECT_EQ(fileBytes(c.out), "held");
  }
  EXPECT_EQ(namesIn("linked"), (std::set<std::string>{"held.pgm", "link.pgm"}));
}

}  // namespace
