// What a failed file call of the layer leaves behind: errno and the last error for it, as the runtime
// and Windows leave both, with the cause of a read that failed kept so that a caller can name it; and
// that a call a signal interrupts is made again rather than failed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "SignalInterrupter.h"
#include "TempFolder.h"
#include "win32_testhooks.h"
#include "win32layer.h"

namespace {

std::u16string widen(const std::string &text) { return std::u16string(text.begin(), text.end()); }

class FailedFileCalls : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(path_, std::ios::binary) << "0123456789"; }
  void TearDown() override { lowioSetReadFailure(false); }
  int openForReading() {
    int fd = -1;
    _wsopen_s(&fd, widen(path_).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR, _S_IREAD);
    return fd;
  }
  TempFolder folder_;
  const std::string path_ = folder_.file("data.bin");
};

}  // namespace

TEST_F(FailedFileCalls, LeaveErrnoAndTheLastErrorForIt) {
  const int fd = openForReading();
  ASSERT_GE(fd, 0);
  struct Case {
    const char *name;
    std::function<bool()> fails;
    int error;
    DWORD told;
  };
  const Case cases[] = {
      {"read that the device fails",
       [&] {
         lowioSetReadFailure(true);
         char byte;
         const bool failed = _read(fd, &byte, 1) == -1;
         lowioSetReadFailure(false);
         return failed;
       },
       EIO, ERROR_IO_DEVICE},
      {"read of a descriptor that is not open",
       [] {
         char byte;
         return _read(-1, &byte, 1) == -1;
       },
       EBADF, APPLICATION_ERROR_MASK | EBADF},
      {"seek from no origin", [&] { return _lseeki64(fd, 0, 7) == -1; }, EINVAL, ERROR_INVALID_PARAMETER},
      {"open of a missing file",
       [&] {
         int missing = 0;
         return _wsopen_s(&missing, widen(folder_.file("none")).c_str(), _O_RDONLY, _SH_DENYWR, _S_IREAD) == ENOENT &&
                missing == -1;
       },
       ENOENT, ERROR_FILE_NOT_FOUND},
      {"open of a folder",
       [&] {
         int folder = 0;
         return _wsopen_s(&folder, widen(folder_.path()).c_str(), _O_RDONLY, _SH_DENYWR, _S_IREAD) == EACCES;
       },
       EACCES, ERROR_ACCESS_DENIED},
      {"open of no path",
       [&] {
         int none = 0;
         return _wsopen_s(&none, nullptr, _O_RDONLY, _SH_DENYWR, _S_IREAD) == EINVAL && none == -1;
       },
       EINVAL, ERROR_INVALID_PARAMETER},
      {"remove of a missing file", [&] { return _wremove(widen(folder_.file("none")).c_str()) == -1; }, ENOENT,
       ERROR_FILE_NOT_FOUND},
      {"stream open of a missing file", [&] { return _wfopen(widen(folder_.file("none")).c_str(), u"rb") == nullptr; },
       ENOENT, ERROR_FILE_NOT_FOUND},
      // Reading at the start of a process's memory fails with EIO: a copy whose source cannot be read.
      {"copy of a file that the device cannot read",
       [&] { return CopyFileW(u"/proc/self/mem", widen(folder_.file("copy")).c_str(), FALSE) == FALSE; }, EIO,
       ERROR_IO_DEVICE},
      {"stream seek of a closed descriptor's stream",
       [&] {
         FILE *stream = fdopen(dup(fd), "rb");
         close(fileno(stream));
         const bool failed = _fseeki64(stream, 1, SEEK_SET) != 0;
         fclose(stream);
         return failed;
       },
       EBADF, APPLICATION_ERROR_MASK | EBADF},
  };
  for (const Case &c : cases) {
    SetLastError(ERROR_SUCCESS);
    errno = 0;
    EXPECT_TRUE(c.fails()) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
    EXPECT_EQ(GetLastError(), c.told) << c.name;
  }
  EXPECT_EQ(_close(fd), 0);
}

// A read's cause comes back from the last error as the errno it was; a name that is missing or refused,
// and memory, are no failed read.
TEST(LastErrorOfErrno, KeepsTheCauseOfAFailedReadOrWrite) {
  for (const int error : {EIO, ESTALE, ETIMEDOUT, EBADF, ENXIO, EOVERFLOW, EREMOTEIO})
    EXPECT_EQ(win32InputOutputErrno(win32ErrorOfErrno(error)), error) << error;
  for (const int error :
       {ENOENT, ENOTDIR, EACCES, EPERM, EROFS, EISDIR, ENAMETOOLONG, ELOOP, ENOMEM, EEXIST, EINVAL, ESPIPE})
    EXPECT_EQ(win32InputOutputErrno(win32ErrorOfErrno(error)), 0) << error;
  for (const DWORD code : {ERROR_SUCCESS, ERROR_NOT_ENOUGH_MEMORY, ERROR_INTERNAL_ERROR, ERROR_FILE_NOT_FOUND})
    EXPECT_EQ(win32InputOutputErrno(code), 0) << code;
}

TEST(InterruptedFileCalls, AreMadeAgain) {
  TempFolder folder;
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FILE *reading = nullptr;
  int writer = -1;
  {
    // The open waits for a writer. The writer's own open does not wait, whether the open it releases
    // was made again or not.
    const SignalInterrupter interrupting([&] { writer = open(fifo.c_str(), O_RDWR); });
    reading = _wfopen(widen(fifo).c_str(), u"rb");
  }
  EXPECT_GT(SignalInterrupter::interruptions(), 0);
  ASSERT_NE(reading, nullptr) << std::strerror(errno);
  ASSERT_GE(writer, 0);
  char bytes[4] = {};
  {
    // The read waits for the bytes.
    const SignalInterrupter interrupting([&] { EXPECT_EQ(write(writer, "abc", 3), 3); });
    EXPECT_EQ(_read(fileno(reading), bytes, 3), 3);
  }
  EXPECT_GT(SignalInterrupter::interruptions(), 0);
  EXPECT_STREQ(bytes, "abc");
  close(writer);
  fclose(reading);
}
