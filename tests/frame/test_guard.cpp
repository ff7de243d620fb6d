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
// exception of the codec's, and its own exception leaves what it had.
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

TEST(HostCallGuard, PassesTheBodysAnswerThrough) {
  int object = 0;
  EXPECT_EQ(PluginFrame::guardHostCall<int *>(nullptr, [&] { return &object; }), &object);
  PluginFrame::guardHostCall([&] { object = 5; });
  EXPECT_EQ(object, 5);
}

}  // namespace
