/*
 * Checks the Windows synchronisation objects, atomic operations and thread services of the layer
 * with real threads. Ownership can only be tested from a second thread, as the owner's own waits
 * succeed at once. Such threads write their results to locals of the test and are joined before
 * these are checked, so the locals need no lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "win32layer.h"

namespace {

// Closes the handle when the test leaves its scope, also on a failed assertion. A copy would close
// it a second time, so it is kept in one place and captured by reference.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

}  // namespace

TEST(Mutex, IsRecursiveAndOwnedByOneThread) {
  HandleCloser mutex{CreateMutexW(nullptr, FALSE, nullptr)};
  ASSERT_NE(mutex.handle, nullptr);
  EXPECT_EQ(WaitForSingleObject(mutex.handle, INFINITE), WAIT_OBJECT_0);
  // The owner may wait again even with no timeout; the mutex now needs two releases.
  EXPECT_EQ(WaitForSingleObject(mutex.handle, 0), WAIT_OBJECT_0);

  DWORD otherWait = 0;
  BOOL otherRelease = TRUE;
  DWORD otherError = 0;
  std::thread([&] {
    otherWait = WaitForSingleObject(mutex.handle, 10);
    otherRelease = ReleaseMutex(mutex.handle);
    // The last error belongs to a thread, so it has to be read in the one whose release failed.
    otherError = GetLastError();
  }).join();
  EXPECT_EQ(otherWait, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));

  EXPECT_TRUE(ReleaseMutex(mutex.handle));
  EXPECT_TRUE(ReleaseMutex(mutex.handle));
  // Both waits have been paid back, so a third release finds no owner.
  EXPECT_FALSE(ReleaseMutex(mutex.handle));
  std::thread([&] {
    otherWait = WaitForSingleObject(mutex.handle, 1000);
    ReleaseMutex(mutex.handle);
  }).join();
  EXPECT_EQ(otherWait, WAIT_OBJECT_0);
}

TEST(Mutex, SerialisesThreads) {
  HandleCloser mutex{CreateMutexW(nullptr, FALSE, nullptr)};
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        WaitForSingleObject(mutex.handle, INFINITE);
        // A plain variable: only the mutex keeps increments from being lost, giving 4 x 20000 =
        // 80000.
        ++counter;
        ReleaseMutex(mutex.handle);
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
}

TEST(Semaphore, CountsPostsWithinItsMaximum) {
  HandleCloser semaphore{CreateSemaphoreW(nullptr, 0, 2, nullptr)};
  ASSERT_NE(semaphore.handle, nullptr);
  EXPECT_EQ(WaitForSingleObject(semaphore.handle, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(semaphore.handle, 2, &previous));
  EXPECT_EQ(previous, 0);
  // The count is already 2 of 2. The refused release must add nothing, which the two successful
  // waits and the timeout after them show.
  EXPECT_FALSE(ReleaseSemaphore(semaphore.handle, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(WaitForSingleObject(semaphore.handle, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.handle, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.handle, 0), WAIT_TIMEOUT);

  DWORD woken = 0;
  std::thread waiter([&] { woken = WaitForSingleObject(semaphore.handle, INFINITE); });
  // Gives the thread time to block first. Should it be late, the post is kept in the count and the
  // wait still succeeds.
  Sleep(10);
  ReleaseSemaphore(semaphore.handle, 1, nullptr);
  waiter.join();
  EXPECT_EQ(woken, WAIT_OBJECT_0);
}

TEST(Handle, ClosedOrForeignHandlesFailCleanly) {
  // Held without the closer, because the test closes it itself and then uses the stale value on
  // purpose.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_FALSE(CloseHandle(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  HandleCloser semaphore{CreateSemaphoreW(nullptr, 1, 1, nullptr)};
  // A live handle of another kind must be refused as well, not only a closed one.
  EXPECT_FALSE(ReleaseMutex(semaphore.handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  BOOL otherEntered = TRUE;
  std::thread([&] { otherEntered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(otherEntered);
  // Entered twice, so it must be left twice before another thread can enter.
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  std::thread([&] {
    otherEntered = TryEnterCriticalSection(&section);
    if (otherEntered) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(otherEntered);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, AnswersNewOrPreviousValues) {
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  // The value is 9, not the expected 8, so nothing is stored. The previous value is returned
  // either way, and comparing it with the expected one tells whether the exchange took place.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);

  LONG shared = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(shared, 80000);
}

TEST(ThreadServices, IdsTicksAndProcessors) {
  const DWORD self = GetCurrentThreadId();
  DWORD other = self;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(self, 0u);
  EXPECT_NE(other, self);

  const DWORD before = GetTickCount();
  Sleep(20);
  // Unsigned subtraction stays right if the tick count wraps between the calls; 15 instead of 20
  // allows for coarse ticks.
  EXPECT_GE(GetTickCount() - before, 15u);

  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_GT(info.dwPageSize, 0u);
}
