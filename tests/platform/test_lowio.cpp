/*
 * Runs the Windows-style file calls on real files, then path splitting and joining and the narrow
 * string comparisons on plain text. Each fixture test starts with its own temporary folder holding
 * a ten-byte file, so offsets in the tests can be checked against the digits 0 to 9. The call
 * counters and the read-failure switch belong to the layer, not to a descriptor. Setup therefore
 * resets the counters and teardown turns the failure off, or one test would disturb the next.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "win32_testhooks.h"
#include "win32layer.h"

namespace {

// Turns each byte into one UTF-16 unit without decoding, which holds only while the paths are
// ASCII.
std::u16string widen(const std::string &text) { return std::u16string(text.begin(), text.end()); }

class LowIoFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = temp.path();
    path = folder + "/data.bin";
    // The unnamed stream is destroyed at the end of this statement, so the bytes are on file
    // before a test opens it.
    std::ofstream(path, std::ios::binary) << "0123456789";
    lowioResetCounters();
  }
  void TearDown() override { lowioSetReadFailure(false); }
  TempFolder temp;
  std::string folder, path;
};

TEST_F(LowIoFile, ReadsSeeksAndCountsCalls) {
  int fd = -1;
  // Backslashes separate folders as forward slashes do.
  std::string backslashed = path;
  // The folder's length is the index of the slash that setup put before the file name.
  backslashed[folder.size()] = '\\';
  ASSERT_EQ(_wsopen_s(&fd, widen(backslashed).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, _S_IREAD), 0);
  char buf[4] = {};
  EXPECT_EQ(_read(fd, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "012");
  EXPECT_EQ(_lseek(fd, 0, SEEK_CUR), 3);
  // Two bytes back from the end of ten is position 8.
  EXPECT_EQ(_lseek(fd, -2, SEEK_END), 8);
  EXPECT_EQ(_lseeki64(fd, 1, SEEK_SET), 1);
  // 7 is no seek origin, so the call must fail.
  EXPECT_EQ(_lseek(fd, 0, 7), -1);
  EXPECT_EQ(lowioReadCalls(), 1);
  // Four seek calls were made, but the count is three.
  EXPECT_EQ(lowioSeekMoves(), 3);
  lowioSetReadFailure(true);
  EXPECT_EQ(_read(fd, buf, 3), -1);
  // A read made to fail still counts as a call.
  EXPECT_EQ(lowioReadCalls(), 2);
  EXPECT_EQ(_close(fd), 0);
}

TEST_F(LowIoFile, ThirtyTwoBitSeekRefusesLargePositions) {
  int fd = -1;
  ASSERT_EQ(_wsopen_s(&fd, widen(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, _S_IREAD), 0);
  EXPECT_EQ(_lseek(fd, 4, SEEK_SET), 4);
  // 4 + INT32_MAX does not fit the 32-bit result, so the seek fails, and the next query shows that
  // the position stayed at 4.
  EXPECT_EQ(_lseek(fd, INT32_MAX, SEEK_CUR), -1);
  EXPECT_EQ(_lseek(fd, 0, SEEK_CUR), 4);
  _close(fd);
}

TEST_F(LowIoFile, ExclusiveCreateWriteAndRemove) {
  int fd = -1;
  // Setup has already made this file, so exclusive creation must refuse it and leave no
  // descriptor.
  EXPECT_EQ(_wsopen_s(&fd, widen(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL, _SH_DENYWR, _S_IWRITE), EEXIST);
  EXPECT_EQ(fd, -1);
  const std::string created = folder + "/new.bin";
  ASSERT_EQ(_wsopen_s(&fd, widen(created).c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYRW, _S_IWRITE), 0);
  EXPECT_EQ(_write(fd, "abc", 3), 3);
  _close(fd);
  // Created with write permission alone, the file must be readable too, as Windows has no
  // write-only files.
  EXPECT_EQ(access(created.c_str(), R_OK | W_OK), 0);
  EXPECT_EQ(_wremove(widen(created).c_str()), 0);
  EXPECT_NE(access(created.c_str(), F_OK), 0);
  EXPECT_EQ(_wsopen_s(&fd, widen(folder + "/missing").c_str(), _O_RDONLY, _SH_DENYWR, _S_IREAD), ENOENT);
  // A plain POSIX open would accept a folder for reading; the layer has to refuse it as Windows
  // does.
  EXPECT_EQ(_wsopen_s(&fd, widen(folder).c_str(), _O_RDONLY, _SH_DENYWR, _S_IREAD), EACCES);
}

// A FIFO that no process holds open is opened at once, as a Windows open never waits: for reading it
// reads as empty, for writing it is refused; what is opened waits again on its reads and writes.
TEST_F(LowIoFile, AFifoIsOpenedWithoutWaiting) {
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fd = -1;
  ASSERT_EQ(_wsopen_s(&fd, widen(fifo).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, _S_IREAD), 0);
  // The flag that avoids waiting at the open must be gone from the descriptor, or later reads
  // would return early with EAGAIN.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  char byte;
  EXPECT_EQ(_read(fd, &byte, 1), 0);
  _close(fd);
  fd = -1;
  EXPECT_EQ(_wsopen_s(&fd, widen(fifo).c_str(), _O_WRONLY | _O_BINARY, _SH_DENYWR, _S_IWRITE), ENXIO);
  EXPECT_EQ(fd, -1);
}

struct SplitCase {
  const char16_t *path, *dir, *fname, *ext;
};

TEST(LowIoPath, SplitTable) {
  // The drive output stays empty even for "C:", which remains part of the folder. The extension
  // runs from the last dot after the last separator, so the dot in "y.z" is not taken for one.
  const SplitCase cases[] = {
      {u"/data/L71_B10.FST", u"/data/", u"L71_B10", u".FST"},
      {u"C:\\x\\y.z\\name", u"C:\\x\\y.z\\", u"name", u""},
      {u"plain", u"", u"plain", u""},
      {u"a.b.c", u"", u"a.b", u".c"},
      {u"/dir/", u"/dir/", u"", u""},
  };
  for (const SplitCase &c : cases) {
    WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    ASSERT_EQ(_wsplitpath_s(c.path, drive, _MAX_DRIVE, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT), 0);
    EXPECT_EQ(std::u16string(drive), u"");
    EXPECT_EQ(std::u16string(dir), c.dir);
    EXPECT_EQ(std::u16string(fname), c.fname);
    EXPECT_EQ(std::u16string(ext), c.ext);
  }
}

TEST(LowIoPath, ComponentTooLongEmptiesEveryOutput) {
  // The 300 characters overflow only the name; folder and extension would fit, yet they must be
  // emptied too.
  const std::u16string longName = u"/d/" + std::u16string(300, u'n') + u".e";
  WCHAR dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  EXPECT_EQ(_wsplitpath_s(longName.c_str(), nullptr, 0, dir, _MAX_DIR, fname, _MAX_FNAME, ext, _MAX_EXT), ERANGE);
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(fname[0], 0);
  EXPECT_EQ(ext[0], 0);
}

TEST(LowIoPath, MakePathJoinsAndBounds) {
  WCHAR out[_MAX_PATH];
  // The separator and the dot are added only where the parts lack them, as the second call, which
  // has both, shows.
  ASSERT_EQ(_wmakepath_s(out, _MAX_PATH, u"", u"/data", u"L71_HRF", u"FST"), 0);
  EXPECT_EQ(std::u16string(out), u"/data/L71_HRF.FST");
  ASSERT_EQ(_wmakepath_s(out, _MAX_PATH, nullptr, u"/data/", u"x", u".y"), 0);
  EXPECT_EQ(std::u16string(out), u"/data/x.y");
  // The folder alone fits, but "/name.FST" adds nine characters where three and the terminator
  // have room.
  const std::u16string longDir(_MAX_PATH - 4, u'd');
  EXPECT_EQ(_wmakepath_s(out, _MAX_PATH, u"", longDir.c_str(), u"name", u"FST"), ERANGE);
  EXPECT_EQ(out[0], 0);
}

TEST(LowIoText, Compares) {
  EXPECT_EQ(_mbscmp(reinterpret_cast<const unsigned char *>("abc"), reinterpret_cast<const unsigned char *>("abc")), 0);
  EXPECT_LT(_mbscmp(reinterpret_cast<const unsigned char *>("abc"), reinterpret_cast<const unsigned char *>("abd")), 0);
  EXPECT_EQ(_stricmp("Sensor Mode", "SENSOR MODE"), 0);
  EXPECT_NE(_stricmp("abc", "abcd"), 0);
  // Only the first six characters count, so the differing last letters do not matter.
  EXPECT_EQ(_strnicmp("normal-x", "NORMAL-y", 6), 0);
  EXPECT_NE(_strnicmp("normal", "NORMAX", 6), 0);
}

}  // namespace
