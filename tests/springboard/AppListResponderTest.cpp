// The responder in a process that stands for SpringBoard, with a fake application list
// registered in the runtime under SpringBoard's class name.

#include "springboard/AppListResponder.h"

#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/springboard/MainBundle.h"
#include "platform/springboard/SBApplicationController.h"
#include "tests/springboard/AppListAnswers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using foundation::Dictionary;

namespace {

// Holds the list that the next lookup will see. createFakeController takes no arguments, so the
// applications reach it through this one function-local static. It outlives each test, which is
// harmless to the results because request() replaces the whole list before it posts.
std::vector<SBApplication>& fakeApplications() {
    static std::vector<SBApplication> applications;
    return applications;
}

// Each lookup builds a controller from the current fake list, so a test sees its own.
std::shared_ptr<runtime::Object> createFakeController() {
    return std::make_shared<SBApplicationController>(fakeApplications());
}

// The bundle path is the same for each application, so only the identifier and the name can
// influence an answer. std::nullopt stands for a value that is absent, which is not the same as an
// empty string.
SBApplication app(std::optional<std::string> identifier, std::optional<std::string> name) {
    return SBApplication("/Applications/Some.app", std::move(identifier), std::move(name));
}

class AppListResponder : public testing::Test {
protected:
    void SetUp() override {
        // The static is initialised by the first SetUp in the process and reused by later ones, so
        // the class name is registered once however many tests run.
        static const runtime::ClassRegistration<SBApplicationController> fake{
            std::string(SBApplicationController::registeredName), "NSObject", {}, &createFakeController};
        ASSERT_TRUE(fake.registered());
        notify::NotificationTransport::useInProcess();
        // Set before each test because StaysSilentOutsideSpringBoard leaves a different identifier
        // behind in this process-wide setting.
        springboard::MainBundle::setIdentifier("com.apple.springboard");
        // The recorder is shared by the whole process. Posts left from an earlier test would upset
        // the exact count of two in PostsTheAnswerWithoutObjectAndDeliveredImmediately.
        foundation::Recorder::shared().clear();
    }

    // Posts a request and returns every answer it produced.
    std::vector<Dictionary> request(std::vector<SBApplication> applications) {
        // The list has to be in place before the post, since the controller is built from whatever
        // it holds at the time of the lookup.
        fakeApplications() = std::move(applications);
        // Created before the post so that it is already listening, and local to this call so that
        // answers to earlier requests are not counted.
        AppListAnswers answers;
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            AppListAnswers::requestName, std::nullopt, std::nullopt, true);
        // Runs the loop until nothing is pending, so the request and its answer have both been
        // handled. When nobody answers it still returns, and the result is an empty vector.
        foundation::RunLoop::main().runUntilIdle();
        return answers.answers();
    }

    // For requests that must produce exactly one answer. The count is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value, and the empty dictionary then
    // avoids calling front() on an empty vector.
    Dictionary answerTo(std::vector<SBApplication> applications) {
        std::vector<Dictionary> answers = request(std::move(applications));
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? Dictionary{} : answers.front();
    }
};

TEST_F(AppListResponder, ListsIdentifierToNameWithErrorForAMissingNameAndSkipsAMissingIdentifier) {
    Dictionary answer = answerTo({app("com.example.mail", "Mail"), app("com.example.nameless", std::nullopt),
                                  app(std::nullopt, "No Identifier"), app("com.example.wechat", "微信")});
    // Four applications give three entries: the one without an identifier has no key to be listed
    // under, while the one without a name keeps its key and gets "Error".
    EXPECT_EQ(answer, (Dictionary{{"com.example.mail", "Mail"},
                                  {"com.example.nameless", "Error"},
                                  {"com.example.wechat", "微信"}}));
}

// Five applications shrink to three entries. The later twin wins even when it knows less: "Named"
// is replaced by "Error" because the second com.example.nameless has no name.
TEST_F(AppListResponder, TheLaterOfTwoApplicationsWithOneIdentifierWins) {
    Dictionary answer = answerTo({app("com.example.twin", "First"), app("com.example.other", "Other"),
                                  app("com.example.twin", "Second"), app("com.example.nameless", "Named"),
                                  app("com.example.nameless", std::nullopt)});
    EXPECT_EQ(answer, (Dictionary{{"com.example.twin", "Second"},
                                  {"com.example.other", "Other"},
                                  {"com.example.nameless", "Error"}}));
}

TEST_F(AppListResponder, ExclusionIsExactAndCaseSensitive) {
    std::vector<SBApplication> applications;
    Dictionary expected;
    for (const std::string& identifier : excludedIdentifiers()) {
        applications.push_back(app(identifier, "Excluded"));
        std::string upper = identifier;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        // For com.apple.Spotlight the variants are COM.APPLE.SPOTLIGHT,
        // com.apple.Spotlight.extension and om.apple.Spotlight. Ignoring case, or matching by
        // prefix or by substring, would drop at least one of them, and the comparison with
        // expected would fail.
        for (const std::string& variant : {upper, identifier + ".extension", identifier.substr(1)}) {
            applications.push_back(app(variant, "Listed"));
            expected.set(variant, "Listed");
        }
    }
    // The excluded entry is spelled with a capital S, so this spelling has to stay listed.
    applications.push_back(app("com.apple.spotlight", "Spotlight in lower case"));
    expected.set("com.apple.spotlight", "Spotlight in lower case");

    Dictionary answer = answerTo(applications);
    EXPECT_EQ(answer, expected);
    EXPECT_FALSE(answer.contains("com.apple.Spotlight"));
    EXPECT_FALSE(answer.contains("com.apple.springboard"));
}

TEST_F(AppListResponder, PostsTheAnswerWithoutObjectAndDeliveredImmediately) {
    answerTo({app("com.example.mail", "Mail"), app("com.example.notes", "Notes")});
    std::vector<foundation::RecordedEvent> posts =
        foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindDistributedNotification);
    // The request is itself a distributed notification, so it is recorded first and the answer
    // second. That is why back() is the answer.
    ASSERT_EQ(posts.size(), 2u);
    const foundation::RecordedEvent& answer = posts.back();
    EXPECT_EQ(answer.name, AppListAnswers::answerName);
    EXPECT_FALSE(answer.details.contains("object"));
    EXPECT_EQ(answer.details.find("deliverImmediately")->asBoolean(), true);
    EXPECT_EQ(answer.details.dictionary("userInfo")->size(), 2u);
}

// Entries from the previous request must not linger. The last step also shows that an empty list
// is still answered, since answerTo expects exactly one answer even then.
TEST_F(AppListResponder, EachRequestBuildsAFreshList) {
    EXPECT_EQ(answerTo({app("com.example.mail", "Mail")}), (Dictionary{{"com.example.mail", "Mail"}}));
    EXPECT_EQ(answerTo({app("com.example.notes", "Notes")}), (Dictionary{{"com.example.notes", "Notes"}}));
    EXPECT_EQ(answerTo({}), Dictionary{});
}

// The identifiers are another application, the right one in different case, and the right one with
// a trailing space, so only an exact match may answer. The test calls request() directly because
// answerTo would report the missing answer as a failure.
TEST_F(AppListResponder, StaysSilentOutsideSpringBoard) {
    for (const char* identifier :
         {"com.apple.Preferences", "com.apple.SpringBoard", "com.apple.springboard "}) {
        springboard::MainBundle::setIdentifier(identifier);
        EXPECT_TRUE(request({app("com.example.mail", "Mail"), app("com.example.notes", "Notes")}).empty())
            << identifier;
    }
}

TEST(ExcludedIdentifiers, HoldsTheSeventyFiveServicesInTheirStoredOrder) {
    // Holds 74 of the 75 entries. The one at index 46 is left out and checked by its ending alone,
    // so entries after it sit one place lower here than in the stored list.
    const std::vector<std::string> systemServices = {
        "com.apple.AppSSOUIService",
        "com.apple.AuthKitUIService",
        "com.apple.BusinessChatViewService",
        "com.apple.CTNotifyUIService",
        "com.apple.CarPlaySplashScreen",
        "com.apple.FTMInternal",
        "com.apple.appleseed.FeedbackAssistant",
        "com.apple.FontInstallViewService",
        "com.apple.BarcodeScanner",
        "com.apple.icloud.spnfcurl",
        "com.apple.ScreenTimeUnlock",
        "com.apple.CarPlaySettings",
        "com.apple.SharedWebCredentialViewService",
        "com.apple.sidecar",
        "com.apple.Spotlight",
        "com.apple.iMessageAppsViewService",
        "com.apple.AXUIViewService",
        "com.apple.AccountAuthenticationDialog",
        "com.apple.AdPlatformsDiagnostics",
        "com.apple.CTCarrierSpaceAuth",
        "com.apple.CheckerBoard",
        "com.apple.CloudKit.ShareBear",
        "com.apple.AskPermissionUI",
        "com.apple.CompassCalibrationViewService",
        "com.apple.sidecar.camera",
        "com.apple.datadetectors.DDActionsService",
        "com.apple.DataActivation",
        "com.apple.DemoApp",
        "com.apple.Diagnostics",
        "com.apple.DiagnosticsService",
        "com.apple.carkit.DNDBuddy",
        "com.apple.family",
        "com.apple.fieldtest",
        "com.apple.gamecenter.GameCenterUIService",
        "com.apple.HealthPrivacyService",
        "com.apple.Home.HomeUIService",
        "com.apple.InCallService",
        "com.apple.MailCompositionService",
        "com.apple.mobilesms.compose",
        "com.apple.MobileReplayer",
        "com.apple.MusicUIService",
        "com.apple.PhotosViewService",
        "com.apple.PreBoard",
        "com.apple.PrintKit.Print-Center",
        "com.apple.social.SLYahooAuth",
        "com.apple.SafariViewService",
        "com.apple.ScreenshotServicesSharing",
        "com.apple.ScreenshotServicesService",
        "com.apple.ScreenSharingViewService",
        "com.apple.SIMSetupUIService",
        "com.apple.Magnifier",
        "com.apple.purplebuddy",
        "com.apple.SharedWebCredentialsViewService",
        "com.apple.SharingViewService",
        "com.apple.SiriViewService",
        "com.apple.susuiservice",
        "com.apple.StoreDemoViewService",
        "com.apple.TVAccessViewService",
        "com.apple.TVRemoteUIService",
        "com.apple.TrustMe",
        "com.apple.CoreAuthUI",
        "com.apple.VSViewService",
        "com.apple.PassbookStub",
        "com.apple.PassbookUIService",
        "com.apple.WebContentFilter.remoteUI.WebContentAnalysisUI",
        "com.apple.WebSheet",
        "com.apple.iad.iAdOptOut",
        "com.apple.ios.StoreKitUIService",
        "com.apple.webapp",
        "com.apple.webapp1",
        "com.apple.springboard",
        "com.apple.RemoteiCloudQuotaUI",
        "com.apple.SubcredentialUIService",
        "com.apple.dt.XcodePreviews"};
    const std::vector<std::string>& excluded = excludedIdentifiers();
    // An ASSERT, because the fixed indices below would read past the end of a shorter list.
    ASSERT_EQ(excluded.size(), 75u);
    // A set drops duplicates, so a size of 75 means that no identifier is stored twice.
    EXPECT_EQ(std::set<std::string>(excluded.begin(), excluded.end()).size(), 75u);

    EXPECT_EQ(excluded[45], "com.apple.SafariViewService");
    EXPECT_TRUE(excluded[46].ends_with(".SafeMode")) << excluded[46];
    EXPECT_EQ(excluded[47], "com.apple.ScreenshotServicesSharing");

    // Works on a copy, as the stored list is const. Erasing index 46 moves
    // com.apple.ScreenshotServicesSharing from 47 to 46, its place in systemServices, so one
    // comparison covers content and order.
    std::vector<std::string> withoutSafeMode = excluded;
    withoutSafeMode.erase(withoutSafeMode.begin() + 46);
    EXPECT_EQ(withoutSafeMode, systemServices);
}

} // namespace
