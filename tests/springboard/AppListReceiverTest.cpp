// The requesting side of the app-list exchange, on the in-process transport.

#include "prefs/applist/AppListReceiver.h"

#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationTransport.h"
#include "tests/springboard/AppListAnswers.h"
#include "tests/springboard/RecordingReceiver.h"

#include <gtest/gtest.h>

using foundation::Dictionary;

namespace {

// Each test starts on the in-process transport with an empty record and ends by dropping the
// receiver, which is held by the global controller and could otherwise take the next test's
// answers.
class AppListReceiving : public testing::Test {
protected:
    void SetUp() override {
        notify::NotificationTransport::useInProcess();
        foundation::Recorder::shared().clear();
    }
    void TearDown() override { endAppListReceiving(); }

    static void answer(const Dictionary& appList) {
        notify::DistributedNotificationCenter::defaultCenter().postNotification(AppListAnswers::answerName,
                                                                                std::nullopt, appList, true);
        // Runs what the post has queued, so that a test can check the receiver as soon as answer
        // returns.
        foundation::RunLoop::main().runUntilIdle();
    }

    const Dictionary twoApps{{"com.example.mail", "Mail"}, {"com.example.notes", "Notes"}};
};

TEST_F(AppListReceiving, CreationSendsOneRequestWithoutObjectOrUserInfoDeliveredImmediately) {
    becomeAppListReceiver(std::make_shared<RecordingReceiver>());
    std::vector<foundation::RecordedEvent> posts =
        foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindDistributedNotification);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, AppListAnswers::requestName);
    // The details are compared whole, so any entry besides this one fails the test.
    EXPECT_EQ(posts[0].details, (Dictionary{{"deliverImmediately", true}}));
}

TEST_F(AppListReceiving, AnswersOfFewerThanTwoEntriesAreIgnored) {
    auto receiver = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(receiver);
    // Lists of no entry and of one entry fall below the limit; twoApps is the smallest list that
    // gets through.
    answer({});
    answer({{"com.example.mail", "Mail"}});
    EXPECT_TRUE(receiver->lists.empty());
    answer(twoApps);
    EXPECT_EQ(receiver->lists, std::vector<Dictionary>{twoApps});
}

TEST_F(AppListReceiving, ALateAnswerGoesOnceToTheReceiverCreatedLast) {
    auto replacementList = std::make_shared<RecordingReceiver>();
    auto picker = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(replacementList);
    becomeAppListReceiver(picker);
    // The test gives up its own hold on the replaced receiver before the answer comes. Comparing
    // with a list of exactly one element then shows that picker got the answer once, although two
    // receivers were created.
    replacementList.reset(); // the global keeps only the current receiver alive
    EXPECT_EQ(controller, picker);

    answer(twoApps);
    EXPECT_EQ(picker->lists, std::vector<Dictionary>{twoApps});
}

TEST_F(AppListReceiving, TheCurrentReceiverStaysAfterItsScreenHasGone) {
    // A weak pointer, so that the test itself does not keep the receiver alive: once the block
    // ends, its picker is gone and the receiver needs another owner.
    std::weak_ptr<RecordingReceiver> closed;
    {
        auto picker = std::make_shared<RecordingReceiver>();
        closed = picker;
        becomeAppListReceiver(picker);
    }
    answer(twoApps);
    ASSERT_FALSE(closed.expired());
    EXPECT_EQ(closed.lock()->lists.size(), 1u);
}

TEST_F(AppListReceiving, AfterTheTeardownAnswersReachNobody) {
    auto receiver = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(receiver);
    // TearDown calls this a second time, so it has to work with no receiver set as well.
    endAppListReceiving();
    EXPECT_EQ(controller, nullptr);
    answer(twoApps);
    EXPECT_TRUE(receiver->lists.empty());
}

} // namespace
