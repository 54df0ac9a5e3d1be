// The responder in a SpringBoard process where the class SBApplicationController is
// missing. Its own executable, since a class once registered stays registered.

#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Runtime.h"
#include "platform/springboard/MainBundle.h"
#include "platform/springboard/SBApplicationController.h"
#include "tests/springboard/AppListAnswers.h"

#include <gtest/gtest.h>

namespace {

TEST(ResponderWithoutController, PostsAnEmptyList) {
    ASSERT_EQ(runtime::Runtime::classNamed(SBApplicationController::registeredName), nullptr);
    springboard::MainBundle::setIdentifier("com.apple.springboard");
    AppListAnswers answers;
    notify::DistributedNotificationCenter::defaultCenter().postNotification(AppListAnswers::requestName,
                                                                            std::nullopt, std::nullopt, true);
    foundation::RunLoop::main().runUntilIdle();
    ASSERT_EQ(answers.answers().size(), 1u);
    EXPECT_TRUE(answers.answers().front().empty());
}

} // namespace
