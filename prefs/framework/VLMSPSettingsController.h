#pragma once

// The generic pane every pane of the bundle derives from. Its rows come from the
// specifier file named by plistName(); every value is read from and written to the
// property-list file of the row's "defaults" domain, with no cache, and a row whose
// "requires" names a switch is shown only while that switch is on (collapsed to 0.01
// points and clipped otherwise).
//
// The same file themes the pane: its top-level colour keys colour the navigation bar of
// the Settings app (two navigation controllers up) while the pane is on screen, the key
// window's tint and the switches of panes of the same class, in light and in dark.

#include "contract/Names.h"
#include "platform/foundation/Value.h"
#include "platform/preferences/PSListController.h"
#include "platform/uikit/UIColor.h"
#include "prefs/framework/PaneSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PSSpecifier;
class UINavigationBar;

class VLMSPSettingsController : public PSListController {
public:
    static constexpr const char* userDefaultsAnnouncement = contract::userDefaultsAnnouncement;
    // The height of a row whose switch is off: not 0, so the table keeps the row.
    static constexpr double collapsedRowHeight = 0.01;
    // The short haptic tap a segment change plays.
    static constexpr unsigned segmentSound = 1519;

    std::string_view className() const override { return "VLMSPSettingsController"; }

    // The size of the empty title view that keeps the bar's title area blank.
    static constexpr double titleViewSize = 29;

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

    // Builds the table, then loads settings from the specifier file and applies its
    // theme colour.
    void loadView() override;
    // No title in the bar, and the bar themed.
    void viewDidLoad() override;
    // The bar and the status bar wear the pane's colours exactly while it is shown.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Re-colours the bar for light or dark appearance; the base is not called.
    void traitCollectionDidChange(const UITraitCollection& previous) override;
    // Light content over the pane's colours; the default over the platform's bar.
    UIStatusBarStyle preferredStatusBarStyle() const override;

    // The specifier file's top level without "items", its colours converted; shared
    // with the pane's header views and cells. Empty until the view is loaded.
    const std::shared_ptr<PaneSettings>& settings() const { return settings_; }
    // Null gives empty settings.
    void setSettings(std::shared_ptr<PaneSettings> settings);
    // "tintColor" of the file; none when it has none.
    const std::optional<UIColor>& themeColor() const { return themeColor_; }
    // Tints the pane's view and the key window (which keeps the tint), colours the
    // switches of every pane of this class, and lets the bar follow.
    void setThemeColor(const UIColor& color);
    bool navbarThemed() const { return navbarThemed_; }
    // Colours the bar two levels up with the pane's colours, opaque and without its
    // hairline; false gives it back the appearance proxy's values, translucent. A pane
    // whose file gives the bar no colour keeps the platform's bar either way.
    void setNavbarThemed(bool themed);
    // Whether the file gives the bar a colour ("headerColor", "tintColor" or
    // "darkHeaderColor"); without one the pane wears the platform's look.
    bool hasBarTheme() const;

    double heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void willDisplayCell(UITableView& tableView, UITableViewCell& cell,
                         const NSIndexPath& indexPath) override;
    // The framework's handling of scrolling is replaced by none.
    void scrollViewDidScroll(UITableView&) override {}

protected:
    // Loads the rows from the specifier file and fills requiredToggles from them.
    void loadSpecifiers();
    // An alert titled by the localised titleKey asking to respring; "Respring" spawns
    // the device's killall of backboardd and waits for it, "Cancel" does nothing.
    void presentRespringConfirmation(std::string_view titleKey);

private:
    bool isCollapsed(const PSSpecifier& specifier) const;
    void loadSettings();
    // The Settings app's bar: the one of the navigation controller that contains the
    // pane's own; null when there is none.
    UINavigationBar* themedBar() const;
    std::optional<UIColor> lightBarColor() const;
    UIColor lightItemColor() const;

    std::optional<foundation::Dictionary> requiredToggles_;
    std::shared_ptr<PaneSettings> settings_ = std::make_shared<PaneSettings>();
    std::optional<UIColor> themeColor_;
    bool navbarThemed_ = false;
};
