#pragma once

// The generic pane every pane of the bundle derives from. Its rows come from the
// specifier file named by plistName(); every value is read from and written to the
// property-list file of the row's "defaults" domain, with no cache, and a row whose
// "requires" names a switch is shown only while that switch is on (collapsed to 0.01
// points and clipped otherwise).

#include "platform/foundation/Value.h"
#include "platform/preferences/PSListController.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PSSpecifier;

class VLMSPSettingsController : public PSListController {
public:
    static constexpr const char* userDefaultsAnnouncement = "lan.kavor.prefs.userdefaults";
    // The height of a row whose switch is off: not 0, so the table keeps the row.
    static constexpr double collapsedRowHeight = 0.01;
    // The short haptic tap a segment change plays.
    static constexpr unsigned segmentSound = 1519;

    std::string_view className() const override { return "VLMSPSettingsController"; }

    // The name of the pane's specifier file, without its extension.
    virtual std::string plistName() const { return "Root"; }
    // The rows, loaded on the first call with requiredToggles filled; the same list after.
    const PSSpecifierList& specifiers() override;

    // Each key that some row "requires", to the current value of that key.
    const std::optional<foundation::Dictionary>& requiredToggles() const { return requiredToggles_; }
    void setRequiredToggles(std::optional<foundation::Dictionary> toggles) {
        requiredToggles_ = std::move(toggles);
    }
    // The table asks every row for its height again, with animation; nothing is reloaded.
    void updateVisibility();

    // The value stored in the row's domain file, else the row's "default".
    std::optional<foundation::Value>
    readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier) override;
    // Stores the value, then tells of the change: visibility, file, announcements,
    // confirmation, sound, in that order, also when the value did not change.
    void setPreferenceValue(const foundation::Value& value,
                            const std::shared_ptr<PSSpecifier>& specifier) override;
    // The restart confirmation, titled "Apply".
    virtual void respring();

    double heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void willDisplayCell(UITableView& tableView, UITableViewCell& cell,
                         const NSIndexPath& indexPath) override;

protected:
    // Loads the rows from the specifier file and fills requiredToggles from them.
    void loadSpecifiers();
    // An alert titled by the localised titleKey asking to respring; "Respring" spawns
    // the device's killall of backboardd and waits for it, "Cancel" does nothing.
    void presentRespringConfirmation(std::string_view titleKey);

private:
    bool isCollapsed(const PSSpecifier& specifier) const;

    std::optional<foundation::Dictionary> requiredToggles_;
};
