/*
 * Sets a different last error on each of two threads and checks that neither overwrites the
 * other's.
 */
#include <gtest/gtest.h>
#include <thread>

#include "win32layer.h"

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  DWORD other = ERROR_SUCCESS;
  std::thread([&] {
    SetLastError(ERROR_ACCESS_DENIED);
    other = GetLastError();
  }).join();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(other, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}
