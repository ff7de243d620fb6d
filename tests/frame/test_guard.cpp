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

TEST(HostCallGuard, PassesTheBodysAnswerThrough) {
  int object = 0;
  EXPECT_EQ(PluginFrame::guardHostCall<int *>(nullptr, [&] { return &object; }), &object);
  PluginFrame::guardHostCall([&] { object = 5; });
  EXPECT_EQ(object, 5);
}

}  // namespace
