/*
 * Checks that a broken assertion ends the process with a message naming its condition, that a kept
 * one costs one evaluation, and that without VELMO_ASSERTIONS the condition is not run.
 */
#include "platform/foundation/Assert.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using foundation::RunLoop;

#if defined(VELMO_ASSERTIONS)

TEST(AssertDeathTest, ABrokenRuleStopsTheProcessNamingTheConditionAndItsPlace) {
    const std::vector<int> rows(3);
    EXPECT_DEATH(VELMO_ASSERT(rows.size() > 3),
                 "AssertTest.cpp:[0-9]+: .*assertion failed: rows.size\\(\\) > 3");
}

TEST(AssertDeathTest, MainThreadRuleHoldsOnMainAndStopsACallFromAnotherThread) {
    RunLoop::main(); // This thread is main.
    VELMO_ASSERT_MAIN_THREAD();
    // The thread starts inside the death statement, so only the dying child process runs it.
    EXPECT_DEATH(std::thread([] { VELMO_ASSERT_MAIN_THREAD(); }).join(),
                 "assertion failed: ::foundation::isMainThread\\(\\)");
}

TEST(Assert, AKeptRuleEvaluatesItsConditionOnce) {
    int evaluated = 0;
    // A second evaluation would compare 2 with 1.
    VELMO_ASSERT(++evaluated == 1);
    EXPECT_EQ(evaluated, 1);
}

#else

TEST(Assert, ReleaseBuildsNeverEvaluateTheCondition) {
    int evaluated = 0;
    VELMO_ASSERT(++evaluated == 1);
    VELMO_ASSERT(false);
    EXPECT_EQ(evaluated, 0);
}

#endif
