/*
 * Runs the layer's Windows file calls on a real temporary folder and checks their results, their
 * last-error codes and the effect on disk. Paths take two forms: with '/' for std::filesystem, and
 * with backslashes after the root for the calls under test. The last error is state shared by
 * successive calls, so a test has to read it before another call can replace it. The injected
 * listing failure and the changed current directory outlast a single call, so the tests that set
 * them also put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "TempFolder.h"
#include "win32_testhooks.h"
#include "win32layer.h"

namespace fs = std::filesystem;

namespace {

class FileLayer : public ::testing::Test {
 protected:
  // The tree's path in UTF-16 with Windows separators after it.
  std::u16string wide(const std::string &relative) const {
    // Callers pass c_str() of the returned temporary straight into a call. It lives only until
    // that full expression ends, so the pointer must not be stored.
    std::u16string out;
    win32Utf8ToWide((root_ + "\\" + relative).c_str(), out);
    return out;
  }

  // Must stay declared before root_, which is initialised from it.
  TempFolder folder_;
  const std::string root_ = folder_.path();
};

}  // namespace

TEST_F(FileLayer, ErrorsFollowWindowsNumbering) {
  fs::create_directory(root_ + "/dir");
  std::ofstream(root_ + "/dir/f") << "x";
  std::ofstream(root_ + "/file") << "x";
  struct Case {
    const char *name;
    std::function<bool()> call;
    DWORD error;
  };
  // Each lambda tells whether its call succeeded, so all must return false. A missing last
  // component and a missing parent folder have different codes, as do a copy and a move onto an
  // existing file.
  const Case cases[] = {
      {"missing file", [&] { return GetFileAttributesW(wide("none").c_str()) != INVALID_FILE_ATTRIBUTES; },
       ERROR_FILE_NOT_FOUND},
      {"missing folder", [&] { return GetFileAttributesW(wide("no\\none").c_str()) != INVALID_FILE_ATTRIBUTES; },
       ERROR_PATH_NOT_FOUND},
      {"drive letter", [&] { return GetFileAttributesW(u"C:\\Windows") != INVALID_FILE_ATTRIBUTES; },
       ERROR_PATH_NOT_FOUND},
      {"delete folder", [&] { return DeleteFileW(wide("dir").c_str()) != FALSE; }, ERROR_ACCESS_DENIED},
      {"existing folder", [&] { return CreateDirectoryW(wide("dir").c_str(), nullptr) != FALSE; },
       ERROR_ALREADY_EXISTS},
      {"copy onto existing", [&] { return CopyFileW(wide("file").c_str(), wide("dir\\f").c_str(), TRUE) != FALSE; },
       ERROR_FILE_EXISTS},
      {"folder not empty", [&] { return RemoveDirectoryW(wide("dir").c_str()) != FALSE; }, ERROR_DIR_NOT_EMPTY},
      {"move onto existing", [&] { return MoveFileExW(wide("file").c_str(), wide("dir\\f").c_str(), 0) != FALSE; },
       ERROR_ALREADY_EXISTS},
  };
  for (const Case &c : cases) {
    // Neighbouring cases can expect the same code, so without this reset a call that set no error
    // could pass on the previous one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // The move refused above succeeds with the replace flag. It comes last because it takes away the
  // source file.
  EXPECT_TRUE(MoveFileExW(wide("file").c_str(), wide("dir\\f").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(fs::exists(root_ + "/file"));
}

TEST_F(FileLayer, SearchReportsEntriesAndLinks) {
  fs::create_directory(root_ + "/sub");
  std::ofstream(root_ + "/plain") << "12345";
  fs::create_directory_symlink(root_ + "/sub", root_ + "/link");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide("*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::map<std::u16string, DWORD> entries;
  do {
    entries[found.cFileName] = found.dwFileAttributes;
  } while (FindNextFileW(search, &found));
  // FindNextFileW returns false for the end and for a failure alike; only this code tells that the
  // listing is complete.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  // The five are ".", "..", "sub", "plain" and "link". The size is checked before the lookups
  // below, since operator[] would insert a missing name.
  EXPECT_EQ(entries.size(), 5u);
  EXPECT_NE(entries[u"."] & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_NE(entries[u"sub"] & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(entries[u"plain"], FILE_ATTRIBUTE_NORMAL);
  // The link carries no directory flag although it points to a folder, so a caller that descends
  // by that flag does not follow it.
  EXPECT_EQ(entries[u"link"], FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(FindFirstFileW(wide("none\\*").c_str(), &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_TRUE(RemoveDirectoryW(wide("link").c_str()));
  EXPECT_TRUE(fs::is_directory(root_ + "/sub"));
}

// A folder whose entries cannot all be read is no listing that ended: the search stops with the
// failure, at the first entry and at a later one, so that no caller takes what was read for all of it.
TEST_F(FileLayer, ASearchThatCannotReadAnEntryStopsWithItsError) {
  for (const std::string name : {"a", "b", "c"}) std::ofstream(root_ + "/" + name) << "x";
  // Failing the first read makes FindFirstFileW return no handle. Failing the third leaves an open
  // search that breaks off in the loop and still has to be closed.
  for (const long nth : {1L, 3L}) {
    SCOPED_TRACE(nth);
    fileFailListingRead(nth);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(wide("*").c_str(), &found);
    if (nth == 1) {
      EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    } else {
      ASSERT_NE(search, INVALID_HANDLE_VALUE);
      while (FindNextFileW(search, &found)) {
      }
      EXPECT_TRUE(FindClose(search));
    }
    // For the later failure FindClose has run in between, so it must leave the last error as it
    // was.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_DEVICE));
    fileFailListingRead(0);
  }
}

TEST_F(FileLayer, TemporaryNamesAreCreatedExclusively) {
  char first[MAX_PATH], second[MAX_PATH];
  const std::string folder = root_ + "\\";
  // With 0 as the number the call picks a name and creates the file, so the second call must find
  // another name.
  ASSERT_NE(GetTempFileNameA(folder.c_str(), "prefix", 0, first), 0u);
  ASSERT_NE(GetTempFileNameA(folder.c_str(), "prefix", 0, second), 0u);
  EXPECT_STRNE(first, second);
  const std::string name(first);
  // Only the first three characters of the prefix are used: a backslash and "pre" make the four
  // added to the root's length.
  EXPECT_EQ(name.substr(0, root_.size() + 4), root_ + "\\pre");
  EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
  std::string posix = name;
  // std::filesystem on POSIX takes a backslash as part of a name, so the separator after the root
  // is replaced.
  posix[root_.size()] = '/';
  EXPECT_TRUE(fs::is_regular_file(posix));
  EXPECT_EQ(fs::status(posix).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(GetTempFileNameA((root_ + "/none").c_str(), "p", 0, first), 0u);
}

TEST_F(FileLayer, CurrentDirectoryAnswersTheSizeItNeeds) {
  const fs::path old = fs::current_path();
  fs::current_path(root_);
  WCHAR small[4];
  // Too small a buffer gives the size needed with the terminator, while a successful call gives
  // the length without it. A path of 7 characters answers 8, then 7.
  const DWORD needed = GetCurrentDirectoryW(4, small);
  std::u16string buffer(needed, u'\0');
  const DWORD length = GetCurrentDirectoryW(needed, &buffer[0]);
  // Restored before any check, so that a failing one cannot leave the process inside the temporary
  // folder.
  fs::current_path(old);
  EXPECT_EQ(length + 1, needed);
  std::string utf8;
  ASSERT_TRUE(win32WideToUtf8(buffer.c_str(), utf8));
  EXPECT_EQ(fs::canonical(utf8), fs::canonical(root_));
}
