/*
 * Checks that the heap stays off on this platform and that block calls then report an error,
 * either to an installed hook or by ending the program.
 */
#include "platform/ems/ems_heap.h"

#include <gtest/gtest.h>

#include <vector>

namespace kirva::ems {
namespace {

TEST(EmsHeap, FindsNoManagerAndStaysOff) {
  EXPECT_FALSE(EmsStart(1));
  EXPECT_FALSE(EmsAvailable());
  EmsStop();
  EXPECT_FALSE(EmsAvailable());
}

TEST(EmsHeap, BlockCallsOnAnOffHeapGoToTheErrorHook) {
  std::vector<int> errors;
  // The hook captures a local vector by reference and is kept in state shared by the tests, so it
  // must be removed before this test returns.
  EmsSetErrorHook([&](int error) { errors.push_back(error); });
  EmsStart(1);
  EXPECT_EQ(EmsAllocate(2560), 0u);
  EXPECT_EQ(EmsMap(1), nullptr);
  EmsFree(1, 2560);
  EXPECT_EQ(errors, (std::vector<int>{kErrorNotStarted, kErrorNotStarted, kErrorNotStarted}));
  EmsSetErrorHook(nullptr);
}

TEST(EmsHeapDeathTest, WithoutAHookTheErrorEndsTheProgramWithZero) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run.
  EXPECT_EXIT(EmsAllocate(64), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kirva::ems
