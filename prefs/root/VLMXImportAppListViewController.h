#pragma once

// The import selection screen that every import source pushes with the imported
// dictionary. It lists the installed applications that the imported rules name (names
// from the app-list exchange, sorted and searched like the picker's), each with a switch
// that puts it in or out of the selection, and merges the selected applications' rules
// into the main preference file by "Overwrite" or "Append" once the title button is
// tapped. Every accepted app-list answer rebuilds the list with everything selected.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UISearchControllerDelegate.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/applist/AppNameIndex.h"
#include "prefs/root/ImportMerge.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIButton;
class UISearchController;
class UISwitch;
class UITableView;

// Shared by every import screen of the process: true at start, flipped by every
// "Check/Uncheck All" tap, never reset. True means the next tap clears the selection.
extern bool checkAllFlag;

class VLMXImportAppListViewController : public PSViewController,
                                        public UITableViewDelegate,
                                        public UITableViewDataSource,
                                        public UISearchControllerDelegate,
                                        public UISearchBarDelegate,
                                        public AppListReceiver {
public:
    static constexpr const char* reuseIdentifier = "EnabledAppCell";

    // The screen (the system's init) with its title button, search controller and
    // table, made the app-list receiver with the request sent. The caller sets plist and
    // pushes it with pushController().
    static std::shared_ptr<VLMXImportAppListViewController> make();

    VLMXImportAppListViewController();
    ~VLMXImportAppListViewController() override;

    std::string_view className() const override { return "VLMXImportAppListViewController"; }

    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UISearchController>& searchController() const { return searchController_; }
    // The applications that the imported rules name and the accepted answer reports.
    const foundation::Dictionary& fullAppList() const { return fullAppList_; }
    // The applications shown: the full list or a search result.
    const foundation::Dictionary& appList() const { return appList_; }
    // The selection, in order; may hold an identifier more than once.
    const std::vector<std::string>& preferencesAppList() const { return preferencesAppList_; }
    // The keys of appList in display order: row i shows identifiers()[i].
    const std::vector<std::string>& identifiers() const { return identifiers_; }
    const std::optional<foundation::Dictionary>& plist() const { return plist_; }
    void setPlist(std::optional<foundation::Dictionary> plist) { plist_ = std::move(plist); }

    // Puts the "Check/Uncheck All" button in the bar, anew on every appearance.
    void viewWillAppear(bool animated) override;

    // Accepts an answer of more than one entry: lists (and selects) every imported
    // application it names, once per imported rule, and shows the full list whatever
    // the search bar holds.
    void recieveAppList(const foundation::Dictionary& appList) override;
    // Shows the map, sorted by name in the "zh_CN" collation.
    void updateAppList(const foundation::Dictionary& appList);
    // Shows the entries of the full list whose names contain the text, ignoring case; no
    // text or an empty one shows the full list. The selection is left alone.
    void searchWithText(const std::optional<std::string>& text);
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

    void textDidChange(UISearchBar& searchBar, const std::string& text) override;
    void searchBarTextDidBeginEditing(UISearchBar& searchBar) override;
    void searchBarTextDidEndEditing(UISearchBar& searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar& searchBar) override;

    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    // Only deselects: the switch alone changes the selection.
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void installTitleButton();
    void mergeSettings(ImportMerge::Type type);
    // The screen as the alerts' and controls' closures hold it, without keeping it alive.
    std::weak_ptr<VLMXImportAppListViewController> weakScreen();

    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UISearchController> searchController_;
    foundation::Dictionary fullAppList_;
    foundation::Dictionary appList_;
    std::vector<std::string> preferencesAppList_;
    std::vector<std::string> identifiers_;
    std::optional<foundation::Dictionary> plist_;
    // The full list's names, prepared once per accepted answer.
    AppNameIndex fullAppNames_;
};
