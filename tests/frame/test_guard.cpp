#include <gtest/gtest.h>

#include "HostCallGuard.h"
#include "HostCallThrowers.h"

namespace {

TEST(HostCallGuard, EveryKindOfThrowEndsAsTheFailureAnswer) {
  for (const hostcall::Thrower &thrower : hostcall::throwers()) {
    SCOPED_TRACE(thrower.kind);
    EXPECT_EQ(PluginFrame::guardHostCall(-1,
                                         [&] {
                                           thrower.raise();
                                           return 1;
                                         }),
              -1);
    bool reached = false;
    PluginFrame::guardHostCall([&] {
      thrower.raise();
      reached = true;
    });
    EXPECT_FALSE(reached);
  }
}

// The host learns why from the last error: memory only where memory ran out, a fault for any other
// exception of the codec's, and the neutral code for its own exception.
TEST(HostCallGuard, TellsMemoryOnlyForAFailedAllocation) {
  for (const hostcall::Thrower &thrower : hostcall::throwers()) {
    SCOPED_TRACE(thrower.kind);
    SetLastError(ERROR_SUCCESS);
    PluginFrame::guardHostCall(0, [&] {
      thrower.raise();
      return 1;
    });
    EXPECT_EQ(GetLastError(), thrower.told);
    SetLastError(ERROR_SUCCESS);
    PluginFrame::guardHostCall([&] { thrower.raise(); });
    EXPECT_EQ(GetLastError(), thrower.told);
    SetLastError(ERROR_SUCCESS);
    try {
      PluginFrame::guardHostCallPassingHostException(0, [&] {
        thrower.raise();
        return 1;
      });
    } catch (Velim::VELIMException *error) {
      delete error;
    }
    EXPECT_EQ(GetLastError(), thrower.told);
  }
}

// Every failure tells the host a code of its own, whatever an earlier call left: the one a file call of
// this call left, else the neutral code of a file that is damaged or not the codec's. A call that
// succeeds gives the host its last error back, whatever the call met on the way.
TEST(HostCallGuard, EveryFailureTellsItsOwnCodeAndASuccessNone) {
  const struct {
    const char *name;
    DWORD earlier;
    DWORD met;
    bool fails;
    DWORD told;
  } cases[] = {
      {"a damaged file after memory ran out", ERROR_NOT_ENOUGH_MEMORY, ERROR_SUCCESS, true, ERROR_INVALID_DATA},
      {"a damaged file after a fault", ERROR_INTERNAL_ERROR, ERROR_SUCCESS, true, ERROR_INVALID_DATA},
      {"a read that the device failed", ERROR_NOT_ENOUGH_MEMORY, ERROR_IO_DEVICE, true, ERROR_IO_DEVICE},
      {"a file that is not there", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, true, ERROR_FILE_NOT_FOUND},
      {"a success after a name that was looked for", ERROR_NOT_ENOUGH_MEMORY, ERROR_FILE_NOT_FOUND, false,
       ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto body = [&] {
      SetLastError(c.met);
      return !c.fails;
    };
    SetLastError(c.earlier);
    EXPECT_EQ(PluginFrame::guardHostCall(false, body), !c.fails);
    EXPECT_EQ(GetLastError(), c.told);
    SetLastError(c.earlier);
    EXPECT_EQ(PluginFrame::guardHostCallPassingHostException(false, body), !c.fails);
    EXPECT_EQ(GetLastError(), c.told);
  }
  // identifyFile's answers: every one but 0 says that the codec does not take the file.
  for (const int answer : {1, 2, 3}) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(PluginFrame::guardHostCall(
                  2, [&] { return answer; }, [](int given) { return given != 0; }),
              answer);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << answer;
  }
}

TEST(HostCallGuard, PassesTheBodysAnswerThrough) {
  int object = 0;
  EXPECT_EQ(PluginFrame::guardHostCall<int *>(nullptr, [&] { return &object; }), &object);
  PluginFrame::guardHostCall([&] { object = 5; });
  EXPECT_EQ(object, 5);
}

}  // namespace
