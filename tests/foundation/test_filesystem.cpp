/*
 * Runs the kit's path, file and directory operations on a real temporary folder and compares their
 * status values with what is then on disk. Tests on TempTree name the same place in two forms:
 * kitPath() for the code under test, and posix() for preparing and checking through the standard
 * library, so that an error in the kit cannot hide itself. Environment variables and the current
 * directory belong to the whole process, so guards put them back at the end of a scope. The last
 * tests need no folder and check path text, time conversion and error texts.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "QVFileInfo.h"
#include "QVFilePath.h"
#include "QVFileUtils.h"
#include "QVUtilOS.h"
#include "TempFolder.h"
#include "win32_testhooks.h"
#include "win32layer.h"

using namespace Quovane;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards without the code under test.
class TempTree : public ::testing::Test {
 protected:
  // The kit's form of a path below the tree: parts joined with `\`.
  QVFilePath kitPath(const char *relative = nullptr) const {
    // Without a relative part this is the root itself.
    return relative != nullptr ? QVFilePath(root_.c_str(), relative) : QVFilePath(root_.c_str());
  }
  std::string posix(const std::string &relative) const { return root_ + "/" + relative; }
  void write(const std::string &relative, const std::string &content) const {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the next call looks at it.
    std::ofstream(posix(relative), std::ios::binary) << content;
  }
  // A missing file reads as an empty string, so a test that must tell the two apart also checks
  // exists().
  std::string read(const std::string &relative) const {
    std::ifstream in(posix(relative), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  TempFolder folder_;
  // Initialised from folder_, which must therefore stay declared before it.
  const std::string root_ = folder_.path();
};

// Sets or clears an environment variable for one scope.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char *name, const char *value) : name_(name) {
    // The old value is copied because setenv() may invalidate the pointer that getenv() gave.
    if (const char *old = getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char *name_;
  // Empty when the variable was not set, which the destructor must tell from a variable set to
  // empty text.
  std::optional<std::string> old_;
};

// Enters a folder for one scope. As a local of a test it leaves again before the fixture removes
// the tree, so the process does not stay in a deleted directory.
class DirectoryGuard {
 public:
  explicit DirectoryGuard(const std::string &folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~DirectoryGuard() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// The standard library here takes a backslash for an ordinary character of a name, so kit paths
// are turned to slashes before it sees them: `/t\a` becomes `/t/a`.
std::string posixOf(const QVFilePath &path) {
  std::string text = path.getUtf8();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// Directory order is not fixed, so names are sorted before they are compared.
std::vector<std::string> sortedNames(const std::vector<QVFilePath> &paths) {
  std::vector<std::string> names;
  for (const QVFilePath &path : paths) names.push_back(path.getFileName());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

using FileSystem = TempTree;

TEST_F(FileSystem, FilesAreCreatedCopiedMovedAndDeleted) {
  const QVFilePath file = kitPath("a.txt");
  EXPECT_FALSE(file.exists());
  EXPECT_EQ(file.touch(), QV_STATUS_SUCCESS);
  EXPECT_TRUE(file.exists());
  EXPECT_FALSE(file.isDirectory());
  EXPECT_EQ(file.getFileSize(), 0);

  write("a.txt", "alpha");
  // On an existing file touch() must leave the content alone.
  EXPECT_EQ(file.touch(), QV_STATUS_SUCCESS);
  EXPECT_EQ(read("a.txt"), "alpha");
  QVFileInfo info;
  ASSERT_EQ(file.getFileInfo(info), 0u);
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.isDirectory, 0);
  EXPECT_GT(info.lastWriteTime, 1600000000u);
  EXPECT_GT(file.getAccessTime(), 0u);

  // The old content is longer than the new, so a copy that did not cut the target would leave a
  // tail after "alpha".
  write("b.txt", "old and longer");
  EXPECT_EQ(file.copyFile(kitPath("b.txt")), QV_STATUS_SUCCESS);
  EXPECT_EQ(read("b.txt"), "alpha");
  EXPECT_EQ(kitPath("missing").copyFile(kitPath("c.txt")), QV_STATUS_FAILURE);
  // Copying a file onto itself must fail before the target is opened for writing, which would
  // empty the source.
  EXPECT_EQ(file.copyFile(file), QV_STATUS_FAILURE);
  EXPECT_EQ(read("a.txt"), "alpha");

  write("c.txt", "gamma");
  // The target exists, so this also shows that a move replaces it.
  EXPECT_EQ(kitPath("c.txt").moveFile(kitPath("b.txt")), QV_STATUS_SUCCESS);
  EXPECT_EQ(read("b.txt"), "gamma");
  EXPECT_FALSE(kitPath("c.txt").exists());
  EXPECT_EQ(kitPath("c.txt").moveFile(kitPath("d.txt")), QV_STATUS_FILE_MOVE_FAILED);

  EXPECT_EQ(kitPath("b.txt").deleteFile(), QV_STATUS_SUCCESS);
  EXPECT_EQ(kitPath("b.txt").deleteFile(), QV_STATUS_FILE_DELETE_FAILED);
  EXPECT_EQ(QVFileUtils::deleteFile(posix("a.txt").c_str()), QV_STATUS_SUCCESS);
  EXPECT_FALSE(QVFileUtils::exists(posix("a.txt").c_str()));
  EXPECT_FALSE(QVFileUtils::exists(nullptr));
  EXPECT_EQ(QVFileUtils::deleteFile(nullptr), QV_STATUS_FILE_DELETE_FAILED);
}

TEST_F(FileSystem, MissingFilesReportWindowsErrorNumbers) {
  QVFileInfo info;
  EXPECT_EQ(kitPath("none").getFileInfo(info), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  // A missing folder on the way gives a different number from a missing last name.
  EXPECT_EQ(kitPath("no\\dir\\file").getFileInfo(info), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(kitPath("none").getFileSize(), -1);
  EXPECT_EQ(kitPath("none").getAccessTime(), 0u);
  EXPECT_EQ(kitPath("none").openFile("rb"), nullptr);
  EXPECT_EQ(kitPath("a").openFile(nullptr), nullptr);
}

TEST_F(FileSystem, IllFormedPathNeverReachesAShorterName) {
  write("victim", "kept");
  QVFilePath cut;
  // assign() takes UTF-8, where FF is not allowed. A conversion that stopped there would name
  // "victim", and the delete or the "wb" open below would then destroy it.
  cut.assign(root_.c_str(), "victim\xff");
  EXPECT_FALSE(cut.exists());
  EXPECT_EQ(cut.deleteFile(), QV_STATUS_FILE_DELETE_FAILED);
  EXPECT_EQ(cut.openFile("wb"), nullptr);
  EXPECT_EQ(read("victim"), "kept");
}

// Every name and content below a folder, to show that nothing there changed.
std::vector<std::pair<std::string, std::string>> treeOf(const std::string &folder) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder)) {
    std::stringstream content;
    if (entry.is_regular_file()) content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
    // Folders are entered with empty content, so one that is made or removed shows up as well.
    entries.emplace_back(entry.path().string(), content.str());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Text that is not well formed, given as UTF-16, UTF-8 or ANSI parts, beside the files that its cut
// conversion (at an unpaired surrogate) or a decoding that swallows the byte after ED or F4 would name:
// it names none of them, and every operation fails as on a missing file and leaves them as they were.
TEST_F(FileSystem, TextNotWellFormedNamesNoFile) {
  // Made anew for every case, so that each case finds every file it could reach.
  const auto makeTree = [&] {
    // Both go, since a case that wrongly succeeded could have left something behind that hides the
    // next error.
    fs::remove_all(posix("tree"));
    fs::remove_all(posix("fresh"));
    fs::create_directories(posix("tree/d"));
    fs::create_directories(posix("tree/dir/\xef\xbf\xbd"));
    // These are the names that wrong decodings would reach. For ED 2F 80, adding up the shifted
    // bytes without checking the second gives EDC40; less the three-byte offset E2080 that is
    // BBC0, whose correct UTF-8 form is EB AF 80.
    for (const char *name : {"x.sid", "d/x.sid", "dir/\xeb\xaf\x80x", "d\xf2\xaf\x80\x80x", "\xef\xbf\xbd",
                             "dir/\xef\xbf\xbd/\xef\xbf\xbdx"}) {
      write(std::string("tree/") + name, "kept");
    }
    write("source", "moved?");
  };
  fs::create_directories(posix("cwd"));
  const std::string tree = posix("tree");
  // Each byte becomes one UTF-16 unit, which is right for an ASCII root path.
  const std::u16string wideTree(tree.begin(), tree.end());
  // assign() reads its parts as UTF-8, while the constructor from two char strings, used in the
  // last two cases, reads them as ANSI.
  const auto utf8Path = [&](const char *relative) {
    QVFilePath path;
    path.assign(tree.c_str(), relative);
    return path;
  };
  struct Case {
    const char *name;
    QVFilePath path;
  };
  const Case cases[] = {
      {"a high surrogate inside a name (cut: x.sid)", QVFilePath(wideTree.c_str(), u"x.sid\xD800y.sid")},
      {"a low surrogate ending a name (cut: x.sid)", QVFilePath(wideTree.c_str(), u"x.sid\xDC00")},
      {"a reversed pair (cut: x.sid)", QVFilePath(wideTree.c_str(), u"x.sid\xDE00\xD83D")},
      {"a high surrogate ending a folder (cut: d\\x.sid)", QVFilePath(wideTree.c_str(), u"d\xD83D", u"x.sid")},
      {"a folder of a high surrogate (cut: d)", QVFilePath(wideTree.c_str(), u"d\xDBFF")},
      {"ED '/' 80 (as U+BBC0: dir/\\uBBC0x)", utf8Path("dir/\xed/\x80x")},
      {"F4 '/' 80 80 (as U+AF000: d\\U000AF000x)", utf8Path("d\xf4/\x80\x80x")},
      {"ANSI FF (as U+FFFD)", QVFilePath(tree.c_str(), "\xff")},
      {"ANSI ED '/' 80 (as dir/U+FFFD/U+FFFDx)", QVFilePath(tree.c_str(), "dir/\xed/\x80x")},
  };
  makeTree();
  const auto before = treeOf(tree);
  const QVFilePath fresh = kitPath("fresh");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    makeTree();
    const QVFilePath &path = c.path;
    EXPECT_FALSE(path.exists());
    EXPECT_FALSE(path.isDirectory());
    QVFileInfo info;
    EXPECT_EQ(path.getFileInfo(info), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(path.getFileSize(), -1);
    EXPECT_EQ(path.getAccessTime(), 0u);
    EXPECT_EQ(path.openFile("rb"), nullptr);
    EXPECT_EQ(path.openFile("wb"), nullptr);
    // reopenFile() needs a stream that is open. After the refusal the stream is still open and is
    // closed here, unlike with freopen(), which closes it even on failure.
    FILE *other = kitPath("source").openFile("rb");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(path.reopenFile("wb", other), nullptr);
    std::fclose(other);
    EXPECT_EQ(path.touch(), QV_STATUS_FAILURE);
    EXPECT_EQ(path.deleteFile(), QV_STATUS_FILE_DELETE_FAILED);
    // Copy and move are tried with the bad path as source and as target, because either side could
    // reach a shortened name.
    EXPECT_EQ(path.copyFile(fresh), QV_STATUS_FAILURE);
    EXPECT_EQ(kitPath("source").copyFile(path), QV_STATUS_FAILURE);
    EXPECT_EQ(path.moveFile(fresh), QV_STATUS_FILE_MOVE_FAILED);
    EXPECT_EQ(kitPath("source").moveFile(path), QV_STATUS_FILE_MOVE_FAILED);
    EXPECT_FALSE(path.isValidPath());
    EXPECT_EQ(path.makeDirectory(true), QV_STATUS_MKDIR_FAILED);
    std::vector<QVFilePath> files, directories;
    EXPECT_EQ(path.listDirectory(files, directories), QV_STATUS_DIR_LIST_FAILED);
    EXPECT_EQ(path.listFilesRecursive(files), QV_STATUS_DIR_LIST_FAILED);
    EXPECT_TRUE(files.empty() && directories.empty());
    // A path cut to "d" would remove a whole folder here, which the comparison with `before` would
    // show.
    EXPECT_EQ(path.removeDirectory(true), QV_STATUS_FILE_DELETE_FAILED);
    {
      // As for a directory that does not exist, the file is made in the current directory.
      DirectoryGuard cwd(posix("cwd"));
      QVFilePath made;
      ASSERT_EQ(path.makeTempFile("tmp", made), QV_STATUS_SUCCESS);
      // The made path may be relative, so it is resolved while the guard still holds the
      // directory. canonical() removes links on both sides, since the temporary folder may itself
      // lie behind one.
      EXPECT_EQ(fs::canonical(fs::absolute(posixOf(made)).parent_path()), fs::canonical(posix("cwd")));
    }
    EXPECT_EQ(treeOf(tree), before);
    EXPECT_FALSE(fs::exists(posixOf(fresh)));
    EXPECT_EQ(read("source"), "moved?");
  }
}

TEST_F(FileSystem, StreamsOpenAndReopenThroughThePath) {
  FILE *stream = kitPath("s.bin").openFile("w+b");
  ASSERT_NE(stream, nullptr);
  std::fputs("xyz", stream);
  // Reopening closes the old stream and so flushes "xyz", which the read below needs. The result
  // replaces `stream`, and one fclose() is enough.
  FILE *reopened = kitPath("s.bin").reopenFile("rb", stream);
  ASSERT_NE(reopened, nullptr);
  char text[4] = {};
  EXPECT_EQ(std::fread(text, 1, 3, reopened), 3u);
  EXPECT_STREQ(text, "xyz");
  std::fclose(reopened);
}

TEST_F(FileSystem, DirectoriesAreMadeWithTheirParents) {
  EXPECT_EQ(kitPath("a\\b\\c").makeDirectory(true), QV_STATUS_SUCCESS);
  EXPECT_TRUE(fs::is_directory(posix("a/b/c")));
  EXPECT_TRUE(kitPath("a\\b").isDirectory());
  // A directory that already exists counts as success, even without the flag for parents.
  EXPECT_EQ(kitPath("a\\b").makeDirectory(false), QV_STATUS_SUCCESS);
  // The parent "x" is missing, and without the flag it is not made.
  EXPECT_EQ(kitPath("x\\y").makeDirectory(false), QV_STATUS_MKDIR_FAILED);
  write("file", "");
  // A plain file in the way is a failure, although the name exists.
  EXPECT_EQ(kitPath("file").makeDirectory(true), QV_STATUS_MKDIR_FAILED);
  EXPECT_EQ(QVFilePath().makeDirectory(true), QV_STATUS_MKDIR_FAILED);
  {
    // Relative paths start at the current directory, so the guard makes this one land in the tree.
    DirectoryGuard inside(root_);
    EXPECT_EQ(QVFilePath("rel\\sub").makeDirectory(true), QV_STATUS_SUCCESS);
  }
  EXPECT_TRUE(fs::is_directory(posix("rel/sub")));
}

TEST_F(FileSystem, ListingSplitsFilesAndDirectories) {
  fs::create_directories(posix("d1/d2"));
  write("f1", "");
  write("d1/f2", "");
  write("d1/d2/f3", "");
  std::vector<QVFilePath> files, directories;
  ASSERT_EQ(kitPath().listDirectory(files, directories), QV_STATUS_SUCCESS);
  EXPECT_EQ(sortedNames(files), std::vector<std::string>({"f1"}));
  EXPECT_EQ(sortedNames(directories), std::vector<std::string>({"d1"}));
  // Entries carry the listed folder in front and are joined with a backslash.
  EXPECT_STREQ(directories[0].getUtf8(), (root_ + "\\d1").c_str());

  std::vector<QVFilePath> all;
  ASSERT_EQ(kitPath().listFilesRecursive(all), QV_STATUS_SUCCESS);
  EXPECT_EQ(sortedNames(all), std::vector<std::string>({"f1", "f2", "f3"}));
  // Listing a plain file is an error, not an empty result.
  EXPECT_EQ(kitPath("f1").listDirectory(files, directories), QV_STATUS_DIR_LIST_FAILED);
  EXPECT_EQ(kitPath("none").listFilesRecursive(all), QV_STATUS_DIR_LIST_FAILED);
  // A folder whose entries cannot all be read gives no listing of part of it.
  fileFailListingRead(3);
  EXPECT_EQ(kitPath().listDirectory(files, directories), QV_STATUS_DIR_LIST_FAILED);
  fileFailListingRead(0);
}

TEST_F(FileSystem, RecursiveRemovalKeepsWhatLinksPointTo) {
  fs::create_directories(posix("outside"));
  write("outside/precious", "keep");
  fs::create_directories(posix("tree/sub"));
  write("tree/sub/f", "");
  // One link leads out of the tree and the other back to its top. Following the first would delete
  // "precious"; following the second would not come to an end by itself.
  fs::create_directory_symlink(posix("outside"), posix("tree/link"));
  fs::create_directory_symlink(posix("tree"), posix("tree/sub/cycle"));

  std::vector<QVFilePath> all;
  ASSERT_EQ(kitPath("tree").listFilesRecursive(all), QV_STATUS_SUCCESS);
  // Links are listed by their own names among the files and are not entered, so "precious" is
  // absent and "f" appears once.
  EXPECT_EQ(sortedNames(all), std::vector<std::string>({"cycle", "f", "link"}));

  EXPECT_EQ(kitPath("tree").removeDirectory(false), QV_STATUS_FILE_DELETE_FAILED);
  EXPECT_EQ(kitPath("tree").removeDirectory(true), QV_STATUS_SUCCESS);
  EXPECT_FALSE(fs::exists(posix("tree")));
  EXPECT_EQ(read("outside/precious"), "keep");
}

TEST_F(FileSystem, TemporaryFilesFollowTheirDirectoryRules) {
  fs::create_directories(posix("tmpdir"));
  fs::create_directories(posix("temp"));
  fs::create_directories(posix("cwd"));
  struct Case {
    const char *name;
    const char *directory;  // below the tree, null for an empty path
    // An unset value means that the variable is removed for the case, not left as the process had
    // it.
    std::optional<std::string> tmpdir, temp;
    std::string expectedFolder;
  };
  // The order of choice is the given directory, then TMPDIR, then TEMP. The first case points
  // TMPDIR at a folder that does not exist, so the test fails if the variable wins over the
  // argument. A given directory that is missing leads to the current one.
  const Case cases[] = {
      {"given directory", "tmpdir", std::string("/nonexistent"), std::nullopt, posix("tmpdir")},
      {"TMPDIR", nullptr, posix("tmpdir"), posix("temp"), posix("tmpdir")},
      {"TEMP", nullptr, std::nullopt, posix("temp"), posix("temp")},
      {"missing directory", "gone", std::nullopt, std::nullopt, posix("cwd")},
  };
  for (const Case &c : cases) {
    // The guards are made inside the loop, so each case starts from the process's own environment.
    EnvironmentGuard tmpdirGuard("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr);
    EnvironmentGuard tempGuard("TEMP", c.temp ? c.temp->c_str() : nullptr);
    DirectoryGuard cwd(posix("cwd"));
    const QVFilePath directory = c.directory != nullptr ? kitPath(c.directory) : QVFilePath();
    QVFilePath made;
    ASSERT_EQ(directory.makeTempFile("abcdef", made), QV_STATUS_SUCCESS) << c.name;
    const fs::path madePath = fs::absolute(posixOf(made));
    EXPECT_EQ(fs::canonical(madePath.parent_path()), fs::canonical(c.expectedFolder)) << c.name;
    // Three characters of the prefix are used: "abcdef" gives a name that starts with "abc".
    EXPECT_EQ(madePath.filename().string().substr(0, 3), "abc") << c.name;
    EXPECT_EQ(fs::file_size(madePath), 0u) << c.name;
  }

  QVFilePath first, second;
  ASSERT_EQ(kitPath("temp").makeTempFile(nullptr, first), QV_STATUS_SUCCESS);
  ASSERT_EQ(kitPath("temp").makeTempFile(nullptr, second), QV_STATUS_SUCCESS);
  // makeTempFile() creates the file and does not just pick a name, so the second call finds the
  // first name taken.
  EXPECT_NE(first, second);
  EXPECT_EQ(std::string(first.getFileName()).substr(0, 3), "qvi");
  EXPECT_TRUE(first.exists() && second.exists());
}

TEST_F(FileSystem, CurrentDirectoryIsReadAsAPath) {
  DirectoryGuard inside(root_);
  QVFilePath current;
  QVFilePath::getCurrentDirectory(current);
  EXPECT_EQ(fs::canonical(current.getUtf8()), fs::canonical(root_));
}

// This platform's path split finds no drive, so a drive-qualified path passes the drive test.
TEST(PathValidity, RefusesWildcardsControlsAndColons) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The rule is finer than the test's name: a tab is refused but 0x1f passes, and a colon passes
  // in "C:\data" but not at the start or further on. Empty text and 600 characters are refused
  // too. The 0x1f literal is split because "b" is a hex digit and would join the escape.
  const Case cases[] = {
      {"dir\\file.sid", true},
      {"/abs/file", true},
      {"a\x1f"
       "b",
       true},
      {"C:\\a:b", false},
      {"a\tb", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {":a", false},
      {"C:\\data", true},
      {"", false},
      {std::string(600, 'x'), false},
  };
  for (const Case &c : cases) {
    QVFilePath path;
    path.assign(c.text.c_str());
    EXPECT_EQ(path.isValidPath(), c.valid) << c.text;
  }
}

TEST(FileTime, ConvertsToSecondsSince1970) {
  struct Case {
    uint64_t fileTime, seconds;
  };
  // File times count 100-nanosecond steps from 1601, so 10000000 make a second and
  // 116444736000000000 is the start of 1970. Earlier times give 0 instead of wrapping to a huge
  // unsigned number.
  const Case cases[] = {{0, 0},
                        {116444736000000000ULL, 0},
                        {116444736000000000ULL + 10000000ULL, 1},
                        {116444736000000000ULL - 1, 0},
                        {116444736000000000ULL + 10000000ULL * 86400, 86400}};
  for (const Case &c : cases) EXPECT_EQ(fileTimeToSeconds(c.fileTime), c.seconds) << c.fileTime;
}

TEST(UtilOS, ErrorTextsReportTheirSizes) {
  uint32_t size = 0;
  // `size` goes in as the buffer's capacity and comes out as a byte count that includes the ending
  // zero. With no buffer the call just reports what is needed.
  QVUtilOS::getErrorText(ERROR_FILE_NOT_FOUND, nullptr, size);
  ASSERT_GT(size, 1u);
  const uint32_t needed = size;
  // Four bytes too many, to show that the answer is the size needed and not the capacity passed
  // in.
  std::vector<char> whole(needed + 4, 'x');
  size = static_cast<uint32_t>(whole.size());
  QVUtilOS::getErrorText(ERROR_FILE_NOT_FOUND, whole.data(), size);
  EXPECT_EQ(size, needed);
  EXPECT_EQ(std::string(whole.data()).size(), needed - 1);
  EXPECT_EQ(std::string(whole.data()).find('\r'), std::string::npos);

  char small[5] = {'x', 'x', 'x', 'x', 'x'};
  // Five bytes take four characters and the ending zero: the text is cut but still terminated.
  size = 5;
  QVUtilOS::getErrorText(ERROR_FILE_NOT_FOUND, small, size);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::string(small), std::string(whole.data()).substr(0, 4));

  char untouched[3] = {'x', 'x', 0};
  // With capacity 0 the buffer is left alone even though its pointer is not null.
  size = 0;
  SetLastError(ERROR_ACCESS_DENIED);
  QVUtilOS::getLastErrorText(untouched, size);
  EXPECT_GT(size, 1u);
  EXPECT_EQ(untouched[0], 'x');
  // Fetching the text must not disturb the error number it was fetched for.
  EXPECT_EQ(QVUtilOS::getLastError(), static_cast<uint32_t>(ERROR_ACCESS_DENIED));

  char none[4] = {'x', 'x', 'x', 0};
  size = 4;
  // An unknown number gives size 0 and an empty, terminated string.
  QVUtilOS::getErrorText(999999, none, size);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(none[0], '\0');
  EXPECT_EQ(QVUtilOS::getWindowsVersionClass(), 5);
}
