#pragma once

// The import selection screen that every import source pushes with the imported
// dictionary. It lists the installed applications that the imported rules name (names
// from the app-list exchange, sorted and searched like the picker's), each with a switch
// that puts it in or out of the selection, and merges the selected applications' rules
// into the main preference file by "Overwrite" or "Append" once the title button is
// tapped. Every accepted app-list answer rebuilds the list with everything selected.

#include "platform/foundation/Value.h"
#include "prefs/applist/SearchableAppListController.h"
#include "prefs/root/ImportMerge.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIButton;
class UISwitch;

// Shared by every import screen of the process: true at start, flipped by every
// "Check/Uncheck All" tap, never reset. True means the next tap clears the selection.
extern bool checkAllFlag;

class VLMXImportAppListViewController : public SearchableAppListController {
public:
    static constexpr const char* reuseIdentifier = "EnabledAppCell";

    // The screen (the system's init) with its title button, search controller and
    // table, made the app-list receiver with the request sent. The caller sets plist and
    // pushes it with pushController().
    static std::shared_ptr<VLMXImportAppListViewController> make();

    std::string_view className() const override { return "VLMXImportAppListViewController"; }

    // The selection, in order; may hold an identifier more than once.
    const std::vector<std::string>& preferencesAppList() const { return preferencesAppList_; }
    const std::optional<foundation::Dictionary>& plist() const { return plist_; }
    void setPlist(std::optional<foundation::Dictionary> plist) { plist_ = std::move(plist); }

    // Puts the "Check/Uncheck All" button in the bar, anew on every appearance.
    void viewWillAppear(bool animated) override;

    // Accepts an answer of more than one entry: lists (and selects) every imported
    // application it names, once per imported rule, and shows the full list whatever
    // the search bar holds. Searching leaves the selection alone.
    void recieveAppList(const foundation::Dictionary& appList) override;
    // Clears the selection, or (every other tap in the process) makes it exactly the
    // rows shown now.
    void checkAll();
    // A row's switch changed: its tag gives the row, its cell's switch the state.
    void updateSwitch(const UISwitch& sender);
    // Asks for the merge type.
    void clickTitleButton(const UIButton& sender);
    void overwriteSettings();
    void appendSettings();
    // The success message; its "OK" closes the screen.
    void finish();

    // The tag of a row's switch: the digits of section + 1 followed by those of the row.
    static int switchTag(const NSIndexPath& indexPath);
    // The row a tag names; none for a tag of fewer than two digits.
    static std::optional<NSIndexPath> indexPathForSwitchTag(int tag);

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    // Only deselects: the switch alone changes the selection.
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void installTitleButton();
    void mergeSettings(ImportMerge::Type type);
    // The screen as the alerts' and controls' closures hold it, without keeping it alive.
    std::weak_ptr<VLMXImportAppListViewController> weakScreen();

    std::vector<std::string> preferencesAppList_;
    std::optional<foundation::Dictionary> plist_;
};
