// How `velim read` gives an existing OUT its image: every name of the file holds it afterwards, and the
// file keeps its owner, group and mode, as the shell's `>` leaves it, also where a rename could not keep
// them (hard links, another user's file, a mount point, a folder that takes no new file); a new OUT gets
// what `>` gives a new file; a read that fails before the image is whole leaves the file as it was, and
// an OUT that cannot be written is refused before anything is read; two runs that write one OUT in place
// write it one after the other. The cases of another user run as nobody, and need root.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

  // Starts a read of frame 0 of the sample into OUT, as nobody when asked, its stderr into the file
  // `said`; answers its process id.
  pid_t startRead(const std::string &file, const std::string &out, bool asNobody,
                  const std::vector<std::string> &environment, const std::string &said) {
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
    return child;
  }

  // Reads frame 0 of the sample into OUT, as nobody when asked; answers the exit status, and what velim
  // said on stderr in `error`.
  int read(const std::string &file, const std::string &out, bool asNobody, const std::vector<std::string> &environment,
           std::string &error) {
    const std::string said = captures_.path() + "/stderr";
    const int status = exitWithin(startRead(file, out, asNobody, environment, said));
    error = fileBytes(said);
    return status;
  }

  // A grey DOQ image of the size, its pixels a hole in the file, and the PGM file a read of it makes.
  std::string blankImage(const std::string &path, int rows, int columns) {
    const doqtest::DoqFileWriter header = doqtest::DoqFileWriter::minimal(rows, columns, doqtest::PixelKind::Grey);
    std::ofstream(at(path), std::ios::binary) << header.header();
    fs::resize_file(at(path), header.headerLength() + static_cast<std::uintmax_t>(rows) * columns);
    std::string image = "P5\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n255\n";
    image.resize(image.size() + static_cast<size_t>(rows) * columns, '\0');
    return image;
  }

  // Waits, a minute at most, until the process holds, or waits for, an exclusive lock on the file; the
  // table is read again at once, so that a lock held for a few milliseconds is seen.
  static bool locks(pid_t process, ino_t inode, bool waiting) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream table("/proc/locks");
      for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string number, arrow, kind, advisory, access, pid, file;
        words >> number;
        if (waiting) words >> arrow;
        words >> kind >> advisory >> access >> pid >> file;
        if ((!waiting || arrow == "->") && kind == "FLOCK" && access == "WRITE" && pid == std::to_string(process) &&
            file.size() > std::to_string(inode).size() &&
            file.compare(file.rfind(':') + 1, std::string::npos, std::to_string(inode)) == 0)
          return true;
      }
      // Ended, and left for its parent to wait for.
      siginfo_t ended = {};
      if (waitid(P_PID, static_cast<id_t>(process), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
        return false;
      std::this_thread::yield();
    }
    return false;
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
       "cannot write closed/f.pgm: no temporary file may be made in its folder closed (Permission denied) nor in "
       "TMPDIR's folder closed (Permission denied); let TMPDIR name another folder, where a file as large as the "
       "image can be made, or write with --out - > closed/f.pgm"},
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

// A folder that the user may add files to but not list (a drop box) takes a new OUT as the shell's `>`
// gives it one: the folder that cannot be opened to be synced is synced by no one.
TEST_F(ToolOutput, AFolderThatMayNotBeListedTakesANewOut) {
  if (geteuid() != 0) GTEST_SKIP() << "the case runs as nobody in root's folder";
  fs::create_directories(at("dropbox"));
  fs::permissions(at("dropbox"), fs::perms(0733));
  std::string error;
  EXPECT_EQ(read("samples/doq/grey.doq", "dropbox/new.pgm", true, {}, error), 0) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(fileBytes(at("dropbox/new.pgm")) == image_);
  EXPECT_EQ(namesIn("dropbox"), std::set<std::string>{"new.pgm"});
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

// The folder's default access control list, in the system's binary form: the owner may read, write and
// search, the group and nobody may read and write, others may read.
bool setDefaultAccessList(const std::string &folder, uid_t nobody) {
  const std::uint16_t userObject = 0x01, user = 0x02, groupObject = 0x04, mask = 0x10, other = 0x20;
  const std::uint32_t none = 0xFFFFFFFF;
  const struct {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  } entries[] = {{userObject, 7, none}, {user, 6, nobody}, {groupObject, 6, none}, {mask, 6, none}, {other, 4, none}};
  std::string list(4, '\0');
  list[0] = 2;  // the version of the form
  for (const auto &entry : entries) {
    char bytes[8];
    std::memcpy(bytes, &entry.tag, 2);
    std::memcpy(bytes + 2, &entry.permissions, 2);
    std::memcpy(bytes + 4, &entry.id, 4);
    list.append(bytes, sizeof bytes);
  }
  return setxattr(folder.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) == 0;
}

// The permissions of the mask entry of the file's access control list; -1 when it has none.
int accessListMask(const std::string &file) {
  char list[256];
  const ssize_t size = getxattr(file.c_str(), "system.posix_acl_access", list, sizeof list);
  for (ssize_t at = 4; at + 8 <= size; at += 8) {
    std::uint16_t tag, permissions;
    std::memcpy(&tag, list + at, 2);
    std::memcpy(&permissions, list + at + 2, 2);
    if (tag == 0x10) return permissions;
  }
  return -1;
}

// The umask of the process while one lives, which the tool it starts takes.
class UmaskFor {
 public:
  explicit UmaskFor(mode_t mask) : before_(umask(mask)) {}
  ~UmaskFor() { umask(before_); }
  UmaskFor(const UmaskFor &) = delete;
  UmaskFor &operator=(const UmaskFor &) = delete;

 private:
  mode_t before_;
};

// A new OUT gets what the shell's > gives a new file: 0666 less the umask, or, in a folder with a
// default access control list, that list's permissions, here read and write for the group class.
TEST_F(ToolOutput, ANewOutGetsTheModeAndAccessListOfANewFile) {
  for (const bool asNobody : {false, true}) {
    if (asNobody && geteuid() != 0) continue;
    SCOPED_TRACE(asNobody ? "as nobody" : "as the user");
    const std::string folder = asNobody ? "nobody" : "self";
    for (const char *kind : {"", "/plain", "/listed"}) {
      fs::create_directories(at(folder + kind));
      if (asNobody) {
        ASSERT_EQ(chown(at(folder + kind).c_str(), nobody_.user, nobody_.group), 0);
      }
    }
    if (!setDefaultAccessList(at(folder + "/listed"), nobody_.user))
      GTEST_SKIP() << "the file system keeps no access control lists: " << std::strerror(errno);
    std::string error;
    {
      const UmaskFor mask(027);
      ASSERT_EQ(read("samples/doq/grey.doq", folder + "/plain/o.pgm", asNobody, {}, error), 0) << error;
      ASSERT_EQ(read("samples/doq/grey.doq", folder + "/listed/o.pgm", asNobody, {}, error), 0) << error;
    }
    struct stat info;
    ASSERT_EQ(stat(at(folder + "/plain/o.pgm").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(accessListMask(at(folder + "/listed/o.pgm")), 6) << "the mask gives the group class rw-";
    ASSERT_EQ(stat(at(folder + "/listed/o.pgm").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_TRUE(fileBytes(at(folder + "/listed/o.pgm")) == image_);
    EXPECT_EQ(namesIn(folder + "/listed"), (std::set<std::string>{"o.pgm"}));
  }
}

// What a rename or a write in place could get wrong, each seen in every name's bytes, owner, group and
// mode: a renamed file of the user's own of another group than theirs and of mode 0600 or 0640, and a file
// written in place whose old bytes are longer than the image, so that only a cut leaves the image alone.
TEST_F(ToolOutput, AnExistingOutEndsHoldingTheImageAloneWithItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "the files are given to other users and groups by root";
  const std::string longer = image_ + std::string(5000, 'x');
  const struct {
    std::string why;
    bool asNobody;
    Owner owner;
    mode_t mode;
    std::vector<std::string> names;
    std::string before;
  } cases[] = {
      {"renamed, another group", false, Owner{0, nobody_.group}, 0600, {"a/o.pgm"}, "earlier"},
      {"renamed, as nobody", true, nobody_, 0640, {"b/o.pgm"}, "earlier"},
      {"in place, two names", false, Owner{0, nobody_.group}, 0600, {"c/o.pgm", "c/l.pgm"}, longer},
      {"in place, two names, as nobody", true, nobody_, 0600, {"d/o.pgm", "d/l.pgm"}, longer},
      {"in place, another user's", false, nobody_, 0600, {"e/o.pgm"}, longer},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    const std::string folder = fs::path(c.names[0]).parent_path().string();
    fs::create_directories(at(folder));
    if (c.asNobody) {
      ASSERT_EQ(chown(at(folder).c_str(), nobody_.user, nobody_.group), 0);
    }
    makeFile(c.names[0], c.before, c.owner, c.mode);
    for (size_t i = 1; i < c.names.size(); ++i) fs::create_hard_link(at(c.names[0]), at(c.names[i]));
    std::string error;
    EXPECT_EQ(read("samples/doq/grey.doq", c.names.back(), c.asNobody, {}, error), 0) << error;
    EXPECT_EQ(error, "");
    expectFile(c.names, inodeOf(c.names[0]), image_, c.owner, c.mode);
    EXPECT_EQ(namesIn(folder).size(), c.names.size());
  }
}

// Two runs that write one OUT in place: the second waits for the first, which holds a lock on OUT from
// before it looks at it until it is written, and then writes it whole in its turn.
TEST_F(ToolOutput, ASecondWriteInPlaceWaitsForTheFirst) {
  const std::string large = blankImage("large.doq", 6000, 6000);
  for (const bool asNobody : {false, true}) {
    if (asNobody && geteuid() != 0) continue;
    SCOPED_TRACE(asNobody ? "as nobody" : "as the user");
    const std::string folder = asNobody ? "nobody" : "self";
    fs::create_directories(at(folder));
    const Owner owner = asNobody ? nobody_ : Owner{geteuid(), getegid()};
    if (asNobody) {
      ASSERT_EQ(chown(at(folder).c_str(), owner.user, owner.group), 0);
    }
    makeFile(folder + "/o.pgm", "earlier", owner, 0644);
    fs::create_hard_link(at(folder + "/o.pgm"), at(folder + "/l.pgm"));
    const ino_t inode = inodeOf(folder + "/o.pgm");
    const pid_t first = startRead("large.doq", folder + "/o.pgm", asNobody, {}, captures_.path() + "/first");
    ASSERT_TRUE(locks(first, inode, false))
        << "the first run took no lock on OUT: " << fileBytes(captures_.path() + "/first");
    kill(first, SIGSTOP);
    const pid_t second =
        startRead("samples/doq/grey.doq", folder + "/l.pgm", asNobody, {}, captures_.path() + "/second");
    EXPECT_TRUE(locks(second, inode, true)) << "the second run did not wait for the lock";
    kill(first, SIGCONT);
    EXPECT_EQ(exitWithin(first), 0) << fileBytes(captures_.path() + "/first");
    EXPECT_EQ(exitWithin(second), 0) << fileBytes(captures_.path() + "/second");
    expectFile({folder + "/o.pgm", folder + "/l.pgm"}, inode, image_, owner, 0644);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"l.pgm", "o.pgm"}));
  }
}

// A file put under OUT's name while a run waits for the lock on the file that was there is the one the
// run writes: the lock waited for when OUT is opened (OUT of three names, of which the file keeps two,
// written in place) and when a new OUT, made meanwhile, is renamed over.
TEST_F(ToolOutput, AFileRenamedOverOutWhileItsLockIsAwaitedIsTheOneWritten) {
  const std::string large = blankImage("large.doq", 6000, 6000);
  const struct {
    std::string what, file;
    bool outThere;
  } cases[] = {
      {"when OUT is opened", "samples/doq/grey.doq", true},
      {"before the rename", "large.doq", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.outThere ? "opened" : "renamed";
    const Owner self{geteuid(), getegid()};
    fs::create_directories(at(folder));
    const std::string out = folder + "/o.pgm";
    if (c.outThere) {
      makeFile(out, "earlier", self, 0644);
      for (const char *link : {"/l.pgm", "/m.pgm"}) fs::create_hard_link(at(out), at(folder + link));
    }
    int held = c.outThere ? open(at(out).c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ASSERT_TRUE(!c.outThere || flock(held, LOCK_EX) == 0);
    const pid_t child = startRead(c.file, out, false, {}, captures_.path() + "/said");
    if (!c.outThere) {
      // Once the temporary file is there, the read is stopped until OUT is made and locked.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      bool temporary = false;
      while (!temporary && std::chrono::steady_clock::now() < deadline) {
        for (const std::string &name : namesIn(folder)) temporary = temporary || name.rfind(".o.pgm.", 0) == 0;
        if (!temporary) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      kill(child, SIGSTOP);
      ASSERT_TRUE(temporary) << "the read made no temporary file";
      makeFile(out, "earlier", self, 0644);
      held = open(at(out).c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(flock(held, LOCK_EX), 0);
      kill(child, SIGCONT);
    }
    const bool waited = locks(child, inodeOf(out), true);
    makeFile(folder + "/n.pgm", "replaced", self, 0644);
    fs::rename(at(folder + "/n.pgm"), at(out));
    flock(held, LOCK_UN);
    close(held);
    ASSERT_TRUE(waited) << "the run did not wait for the lock";
    EXPECT_EQ(exitWithin(child), 0) << fileBytes(captures_.path() + "/said");
    const std::string image = c.outThere ? image_ : large;
    EXPECT_TRUE(fileBytes(at(out)) == image) << fileBytes(at(out)).size() << " bytes";
    for (const std::string &name : namesIn(folder)) EXPECT_NE(name.rfind(".o.pgm.", 0), 0u) << name;
  }
}

// An OUT of one name that a rename would replace is given a second name while the image is read: it is
// then written in place, so that both names hold the image.
TEST_F(ToolOutput, ALinkMadeWhileTheImageIsReadIsKept) {
  const std::string large = blankImage("large.doq", 6000, 6000);
  makeFile("o.pgm", "earlier", Owner{geteuid(), getegid()}, 0644);
  const ino_t inode = inodeOf("o.pgm");
  const pid_t child = startRead("large.doq", "o.pgm", false, {}, captures_.path() + "/said");
  // Once the temporary file is there, the read is stopped until the link is made.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool temporary = false;
  while (!temporary && std::chrono::steady_clock::now() < deadline) {
    for (const std::string &name : namesIn(".")) temporary = temporary || name.rfind(".o.pgm.", 0) == 0;
    if (!temporary) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(child, SIGSTOP);
  ASSERT_TRUE(temporary) << "the read made no temporary file";
  fs::create_hard_link(at("o.pgm"), at("l.pgm"));
  kill(child, SIGCONT);
  EXPECT_EQ(exitWithin(child), 0) << fileBytes(captures_.path() + "/said");
  for (const char *name : {"o.pgm", "l.pgm"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(inodeOf(name), inode);
    EXPECT_TRUE(fileBytes(at(name)) == large) << fileBytes(at(name)).size() << " bytes";
  }
  for (const std::string &name : namesIn(".")) EXPECT_NE(name.rfind(".o.pgm.", 0), 0u) << name;
}

// A standard output that takes nothing for now (a non-blocking pipe that is full) is waited on: the
// image, and an answer longer than the pipe holds, reach it whole.
TEST_F(ToolOutput, ANonBlockingStandardOutputIsWaitedOn) {
  const std::string large = blankImage("large.doq", 400, 3000);
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{"read", "large.doq", "--frame", "0", "--out", "-"}, large},
      {{"info", "samples/doq/grey.doq"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The smallest pipe, which info's answer fills too.
    fcntl(pipe[1], F_SETPIPE_SZ, 4096);
    ASSERT_EQ(fcntl(pipe[1], F_SETFL, fcntl(pipe[1], F_GETFL) | O_NONBLOCK), 0);
    ToolStart start;
    start.folder = work_.path();
    start.output = pipe[1];
    const int said = open((captures_.path() + "/said").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    start.error = said;
    const pid_t child = startTool(c.arguments, start);
    close(said);
    close(pipe[1]);
    // The pipe is read only once the tool has found it full.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string got = readUntilClosed(pipe[0]);
    close(pipe[0]);
    EXPECT_EQ(exitWithin(child), 0) << fileBytes(captures_.path() + "/said");
    if (!c.expected.empty()) {
      EXPECT_TRUE(got == c.expected) << got.size() << " bytes";
    } else {
      EXPECT_GT(got.size(), 4096u);
      EXPECT_EQ(got.back(), '\n');
    }
  }
}

}  // namespace
