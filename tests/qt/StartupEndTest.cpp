#include <gtest/gtest.h>

#include <string>

#include "StartupGuard.h"

namespace {

// What waits for the first frame, given from several places: the signal
// watcher, the icon and the desktop settings each hand theirs to the hook.
TEST(StartupEnd, EachActionRunsOnceInTheOrderGivenAndLateOnesAtOnce) {
  std::string Ran;
  OnStartupEnd([&Ran] { Ran += 'a'; });
  OnStartupEnd([&Ran] {
    Ran += 'b';
    // Given while the actions run: after those before it.
    OnStartupEnd([&Ran] { Ran += 'c'; });
  });
  EXPECT_EQ(Ran, "");
  EndStartup();
  EXPECT_EQ(Ran, "abc");
  EndStartup();
  EXPECT_EQ(Ran, "abc");
  OnStartupEnd([&Ran] { Ran += 'd'; });
  EXPECT_EQ(Ran, "abcd");
  ForgetStartupEnd();
}

TEST(StartupEnd, AnApplicationGoneBeforeItsFirstFrameDropsWhatWaitedForIt) {
  std::string Ran;
  OnStartupEnd([&Ran] { Ran += 'a'; });
  ForgetStartupEnd();
  // The next application's start-up ends at its own first frame.
  OnStartupEnd([&Ran] { Ran += 'b'; });
  EXPECT_EQ(Ran, "");
  EndStartup();
  EXPECT_EQ(Ran, "b");
  ForgetStartupEnd();
}

}  // namespace
