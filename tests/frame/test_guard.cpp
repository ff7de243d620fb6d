#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "HostCallGuard.h"
#include "velimcore/StringBuffer.h"
#include "velimcore/VELIMException.h"

namespace {

// Stands for the kit's exception, which derives from nothing.
struct KitFailure {
  int status;
};

TEST(HostCallGuard, EveryKindOfThrowEndsAsTheFailureAnswer) {
  const auto throwers = {
      +[] { throw new Velim::VELIMException(Velim::StringBuffer()); },  // deleted by the guard
      +[] { throw KitFailure{2012}; },
      +[] { throw std::bad_alloc(); },
      +[] { throw std::runtime_error("std"); },
      +[] { throw 7; },
  };
  for (auto thrower : throwers) {
    EXPECT_EQ(PluginFrame::guardHostCall(-1, [&] {
                thrower();
                return 1;
              }),
              -1);
    bool reached = false;
    PluginFrame::guardHostCall([&] {
      thrower();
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
