/*
 * Drives the root settings pane, whose registered actions share and import settings, run
 * maintenance and open web links. Picked documents, downloaded presets and presets arriving by
 * notification all meet in showImportScreen, which turns away input without usable rules and
 * otherwise pushes the screen that takes the imported dictionary. File, network and merge details
 * stay in the helper namespaces; this code turns their results into alerts or screens. The
 * document picker is given the pane as a bare delegate pointer, which the destructor takes back.
 */
#include "prefs/root/VLMRootListController.h"

#include "platform/foundation/Bundle.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UINavigationItem.h"
#include "prefs/framework/Localization.h"
#include "prefs/root/ImportMerge.h"
#include "prefs/root/MaintenanceActions.h"
#include "prefs/root/NoticeAlert.h"
#include "prefs/root/SettingsTransfer.h"
#include "prefs/root/VLMXImportAppListViewController.h"

namespace {

// Each action is registered under its string, not its C++ name: a method can be renamed freely,
// but a changed string breaks whatever refers to the action by that text.
const runtime::ClassRegistration<VLMRootListController> registration{
    "VLMRootListController",
    "VLMSPSettingsController",
    {{"joinQQ", &VLMRootListController::joinQQ},
     {"quickGuide", &VLMRootListController::quickGuide},
     {"exportSettings", &VLMRootListController::exportSettings},
     {"importSettings", &VLMRootListController::importSettings},
     {"importFromServer", &VLMRootListController::importFromServer},
     {"openVelmoApp", &VLMRootListController::openVelmoApp},
     {"clearVelmoAppNotifications", &VLMRootListController::clearVelmoAppNotifications},
     {"uicache", &VLMRootListController::uicache}}};

// Keys of the bundle's Info.plist holding the two web addresses.
constexpr const char* chatGroupLinkKey = "VLMChatGroupURL";
constexpr const char* quickGuideLinkKey = "VLMQuickGuideURL";
// The maintenance dialogs carry the name itself, not its label.
constexpr const char* literalTitle = "Velmo";
// Where a tablet's share sheet points, as fractions of the pane view's bounds.
constexpr double shareAnchorAcross = 0.5;
constexpr double shareAnchorDown = 0.25;

} // namespace

VLMRootListController::~VLMRootListController() {
    // The picker can outlive the pane, and its delegate is a plain pointer that would then dangle.
    // If the picker has gone first, the lock fails and there is nothing to reset.
    if (auto picker = documentPicker_.lock())
        picker->setDelegate(nullptr);
}

std::shared_ptr<foundation::Bundle> VLMRootListController::resourceBundle() {
    return foundation::Bundle::atDevicePath(localization::bundlePath);
}

const PSSpecifierList& VLMRootListController::specifiers() {
    // An empty list marks the first use: the observer is added and the rows are loaded together,
    // and once there are rows later calls return them directly.
    if (PSListController::specifiers().empty()) {
        notify::DistributedNotificationCenter::defaultCenter().addObserver(this, &receivePreset,
                                                                           presetNotification);
        loadSpecifiers();
    }
    return PSListController::specifiers();
}

void VLMRootListController::viewWillAppear(bool animated) {
    VLMSPSettingsController::viewWillAppear(animated);
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        localization::string("Respring"), UIBarButtonItemStyle::Plain,
        // The item lives in this pane's navigation item, so it must not keep the pane.
        [pane = std::weak_ptr(std::static_pointer_cast<VLMRootListController>(shared_from_this()))](
            UIBarButtonItem&) {
            // A tap that arrives after the pane is gone finds no object here and does nothing.
            if (auto shown = pane.lock())
                shown->respring();
        }));
}

void VLMRootListController::viewWillDisappear(bool animated) {
    VLMSPSettingsController::viewWillDisappear(animated);
    notify::DistributedNotificationCenter::defaultCenter().removeObserver(this);
}

void VLMRootListController::respring() {
    presentRespringConfirmation("Velmo");
}

void VLMRootListController::joinQQ() {
    openLink(chatGroupLinkKey);
}

void VLMRootListController::quickGuide() {
    openLink(quickGuideLinkKey);
}

void VLMRootListController::handleServerData(const foundation::Dictionary& userInfo) {
    // Dictionaries share their contents when copied plainly, and showImportScreen freezes what it
    // receives. The deep copy keeps that from reaching the dictionary that came with the
    // notification.
    showImportScreen(userInfo.deepCopy());
}

void VLMRootListController::exportSettings() {
    // NOTE: The share sheet would offer a file that is not there yet.
    if (!settingstransfer::hasExportItem()) {
        presentViewController(noticealert::make(literalTitle, "There is nothing to export yet."), true);
        return;
    }
    auto sheet = std::make_shared<UIActivityViewController>(std::vector{settingstransfer::exportItem()});
    sheet->setExcludedActivityTypes({});
    // On a tablet UIKit shows the sheet as a popover and raises an exception if it has no anchor.
    // The anchor is a zero-sized rectangle, so the popover points at a spot: for bounds of 800 by
    // 1000 that is (400, 250).
    if (UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
        CGRect bounds = view()->bounds();
        sheet->popoverPresentationController().setSourceView(view());
        sheet->popoverPresentationController().setSourceRect(
            {bounds.size.width * shareAnchorAcross, bounds.size.height * shareAnchorDown, 0, 0});
    }
    presentViewController(sheet, true);
}

void VLMRootListController::importSettings() {
    auto picker = std::make_shared<UIDocumentPickerViewController>(
        std::vector<std::string>{settingstransfer::propertyListType}, UIDocumentPickerMode::Import);
    picker->setDelegate(this);
    // Remembered weakly, for the destructor alone; presenting the picker is what keeps it alive.
    documentPicker_ = picker;
    presentViewController(picker, true);
}

void VLMRootListController::importFromServer() {
    // Runs on the calling thread, so the pane does not respond until the download ends or fails.
    auto preset = settingstransfer::downloadPreset();
    if (!preset) {
        presentViewController(noticealert::make(localization::string("Velmo"),
                                                "Connect to the server failed, please try again later!",
                                                UIAlertActionStyle::Destructive),
                              true);
        return;
    }
    // Two layers are in play: the test above caught a failed download, while here the value may
    // still be none, for a body that is no dictionary. showImportScreen answers that with its own
    // alert.
    showImportScreen(std::move(*preset));
}

void VLMRootListController::didPickDocumentsAtURLs(UIDocumentPickerViewController&,
                                                   const std::vector<std::string>& urls) {
    // A pick that cannot be read arrives as none and ends in the same alert as a readable file
    // without rules.
    showImportScreen(settingstransfer::readPickedDocument(urls));
}

void VLMRootListController::openVelmoApp() {
    maintenanceactions::openCompanionApp();
}

void VLMRootListController::clearVelmoAppNotifications() {
    // Only success or failure is kept; the error's own text is not shown to the user.
    bool cleared = maintenanceactions::clearFilteredNotifications().ok();
    presentViewController(
        noticealert::make(literalTitle, cleared ? "All filtered notifications cleared"
                                                : "Could not clear the filtered notifications."),
        true);
}

// Refreshes nothing itself; the alert only points the user to another tool.
void VLMRootListController::uicache() {
    presentViewController(
        noticealert::make(literalTitle, "Please download PowerSelector, use UICache to refresh icons."),
        true);
}

void VLMRootListController::showImportScreen(std::optional<foundation::Dictionary> imported) {
    // NOTE: A merge of nothing would end in "Import successful!" with nothing imported.
    if (!imported || ImportMerge::sectionIDs(*imported).empty()) {
        presentViewController(noticealert::make(literalTitle, "This file holds no rules to import."), true);
        return;
    }
    // Only read from now on, so the merge's copies of its rules are made as they are used.
    imported->freeze();
    auto screen = VLMXImportAppListViewController::make();
    // Handed over before the push, so the screen already has its data when it is shown.
    screen->setPlist(std::move(imported));
    pushController(screen);
}

void VLMRootListController::receivePreset(void* observer, const std::string&,
                                          const std::optional<std::string>&,
                                          const foundation::Dictionary& userInfo) {
    // The cast is valid because specifiers() registers `this` as exactly this type; any other
    // pointer passed as observer there would break it.
    static_cast<VLMRootListController*>(observer)->handleServerData(userInfo);
}

void VLMRootListController::openLink(std::string_view key) {
    // A missing bundle, a missing key or a value that is no string all leave the address empty,
    // and the tap then does nothing, without an alert.
    auto bundle = resourceBundle();
    auto address = bundle ? bundle->infoDictionary().string(key) : std::nullopt;
    // Only https addresses are links of this pane; anything else in the file is ignored.
    if (address && address->starts_with("https://"))
        UIApplication::sharedApplication().openURL(*address);
}
