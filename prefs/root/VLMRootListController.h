#pragma once

// The bundle's principal pane, the first one the Settings app shows. Besides the
// generic pane's work it puts a "Respring" button in the bar on every appearance,
// listens for a preset delivered by an outside component from the moment its rows are
// built until it first disappears, and answers the actions of its rows: the web links,
// the settings transfer (export through the share sheet; import from a picked document,
// the preset server or the preset notification, each ending on the import selection
// screen, or on an alert when nothing in it can be imported) and the maintenance actions.

#include "contract/Names.h"
#include "platform/notify/NotificationObservation.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"
#include "prefs/framework/VLMSPSettingsController.h"

#include <memory>

namespace foundation {
class Bundle;
}

class VLMRootListController : public VLMSPSettingsController, public UIDocumentPickerDelegate {
public:
    static constexpr const char* presetNotification = contract::presetNotification;

    ~VLMRootListController() override;

    std::string_view className() const override { return "VLMRootListController"; }

    // The installed bundle, "/Library/PreferenceBundles/VelmoPrefs.bundle".
    std::shared_ptr<foundation::Bundle> resourceBundle() override;
    std::string plistName() const override { return "Root"; }
    // Builds the rows once; each build starts listening for the preset notification.
    const PSSpecifierList& specifiers() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The restart confirmation, titled "Velmo".
    void respring() override;
    void joinQQ();
    void quickGuide();
    // A preset delivered by the preset notification: imports a copy of its user info.
    virtual void handleServerData(const foundation::Dictionary& userInfo);

    // The share sheet with the main preference file; on a tablet its popover points at
    // the pane's view, half across and a quarter down. Before the file exists, only an
    // alert that there is nothing to export yet.
    void exportSettings();
    // The document picker for property lists, in import mode, with this pane as delegate.
    void importSettings();
    // Downloads the preset on the main thread, then imports it; a failed download only
    // shows the connection alert.
    void importFromServer();
    // Imports the first picked document.
    void didPickDocumentsAtURLs(UIDocumentPickerViewController& picker,
                                const std::vector<std::string>& urls) override;

    // Asks the messaging centre's receiver to open the companion application.
    void openVelmoApp();
    // Empties the store of filtered notifications and tells how that went.
    void clearVelmoAppNotifications();
    // The hint of how to refresh the home-screen icons.
    void uicache();

private:
    static void receivePreset(void* observer, const std::string& name,
                              const std::optional<std::string>& object,
                              const foundation::Dictionary& userInfo);
    // Opens the https address that the bundle's Info.plist gives under key.
    void openLink(std::string_view key);
    // Pushes the import selection screen with the imported dictionary; without one, or
    // when it holds no rule to import, only says so.
    void showImportScreen(std::optional<foundation::Dictionary> imported);

    // The picker shown last, whose plain delegate reference must not outlive the pane.
    std::weak_ptr<UIDocumentPickerViewController> documentPicker_;

    // Ends the registrations of this pane with the pane, whatever happened before.
    notify::NotificationObservation observation_{this};
};
