/*
 * Answers requests for the installed applications with a broadcast built anew each time. Loading
 * the library registers handleAppListRequest(); on a request it checks that the process is
 * SpringBoard, has appList() read the application controller, and posts the result. The list of
 * excluded identifiers is the one piece of state kept between requests, and it does not change
 * once built.
 */
#include "springboard/AppListResponder.h"

#include "contract/Names.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/springboard/MainBundle.h"
#include "platform/springboard/SBApplicationController.h"

#include <memory>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::string_view springBoardIdentifier = "com.apple.springboard";
// An application without a display name is still listed, under this text, so its identifier is not
// lost to the receiver.
constexpr std::string_view nameWhenMissing = "Error";

// The excluded identifiers in a form looked up once per application rather than walked.
bool isExcluded(const std::string& identifier) {
    // The set holds views into the strings of excludedIdentifiers(), not copies. They stay valid
    // because that vector is static, is never changed, and is built before the set and so
    // destroyed after it.
    static const std::unordered_set<std::string_view> excluded(excludedIdentifiers().begin(),
                                                               excludedIdentifiers().end());
    return excluded.contains(identifier);
}

// SpringBoard's controller, found by name as the library does not link against
// SpringBoard; null when the class is missing.
std::shared_ptr<SBApplicationController> applicationController() {
    // The cast also gives null when the created object is of another type, so callers need only
    // the one null check.
    return std::dynamic_pointer_cast<SBApplicationController>(
        runtime::Runtime::create(SBApplicationController::registeredName));
}

foundation::Dictionary appList() {
    foundation::Dictionary::Storage list;
    std::shared_ptr<SBApplicationController> controller = applicationController();
    // The empty dictionary is still posted as an answer. The import screen ignores it, as it does
    // any answer of fewer than two entries, and keeps the list it has.
    if (!controller)
        return {};
    // Room for every application is the upper limit; those skipped below merely leave some of it
    // unused.
    list.reserve(controller->allApplications().size());
    for (const SBApplication& application : controller->allApplications()) {
        std::string name = application.displayName().value_or(std::string(nameWhenMissing));
        const std::optional<std::string>& identifier = application.bundleIdentifier();
        // Without an identifier the application cannot be keyed.
        if (!identifier || isExcluded(*identifier))
            continue;
        list.emplace_back(*identifier, std::move(name));
    }
    // Of two bundles with one identifier, the later stays, as a map's set leaves it.
    foundation::Dictionary answer = foundation::Dictionary::fromEntries(std::move(list));
    // Nothing changes the answer once built, so whoever keeps a copy of it (the event
    // journal keeps every post) shares it instead of copying all its entries.
    answer.freeze();
    return answer;
}

} // namespace

// Runs when the library is loaded, in whichever process that is. Calling excludedIdentifiers()
// first builds the list now and not during the first request. The observer is null because the
// callback needs no object, and without an object filter requests from any sender are heard.
__attribute__((constructor)) void registerAppListResponder() {
    excludedIdentifiers();
    notify::DistributedNotificationCenter::defaultCenter().addObserver(
        nullptr, &handleAppListRequest, contract::appListRequest, std::nullopt,
        notify::SuspensionBehavior::DeliverImmediately);
}

void handleAppListRequest(void*, const std::string&, const std::optional<std::string>&,
                          const foundation::Dictionary&) {
    // The check is made per request because the observer is registered in every process that loads
    // the library; without it each of them would broadcast an answer.
    if (springboard::MainBundle::identifier() != springBoardIdentifier)
        return;
    notify::DistributedNotificationCenter::defaultCenter().postNotification(contract::appListAnswer,
                                                                            std::nullopt, appList(), true);
}

// The list is built on the first call, so it does not depend on the order in which static objects
// are initialised. An identifier added here is enough to exclude it, as isExcluded() derives its
// set from this list. Entries match whole identifiers, not prefixes: "com.apple.sidecar" does not
// cover "com.apple.sidecar.camera", which therefore has its own entry, as do the two spellings
// with "SharedWebCredential" and "SharedWebCredentials".
const std::vector<std::string>& excludedIdentifiers() {
    static const std::vector<std::string> identifiers = {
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
        // The jailbreak environment's safe-mode application.
        "org.coolstar.SafeMode",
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
        "com.apple.dt.XcodePreviews",
    };
    return identifiers;
}
