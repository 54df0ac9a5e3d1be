#pragma once

// The part that the screens listing app names share: a grouped table of the installed
// applications (name, grey bundle identifier, icon) sorted by name, with a search bar
// that filters them by name. A screen derives from it, fills the full list from the
// app-list exchange and adds what its rows do.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UISearchControllerDelegate.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/applist/AppNameIndex.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UISearchController;
class UITableView;

class SearchableAppListController : public PSViewController,
                                    public UITableViewDelegate,
                                    public UITableViewDataSource,
                                    public UISearchControllerDelegate,
                                    public UISearchBarDelegate,
                                    public AppListReceiver {
public:
    // Builds the search controller and the table, without a list.
    SearchableAppListController();
    ~SearchableAppListController() override;

    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UISearchController>& searchController() const { return searchController_; }
    // The last list accepted; never filtered.
    const foundation::Dictionary& fullAppList() const { return fullAppList_; }
    // The list shown: the full list or a search result.
    const foundation::Dictionary& appList() const { return appList_; }
    // The keys of appList in display order: row i shows identifiers()[i].
    const std::vector<std::string>& identifiers() const { return *identifiers_; }

    // Shows the list, sorted by name in the "zh_CN" collation.
    void updateAppList(const foundation::Dictionary& appList);
    // Shows the entries of the full list whose names contain the text, ignoring case;
    // no text or an empty one shows the full list.
    void searchWithText(const std::optional<std::string>& text);

    void textDidChange(UISearchBar& searchBar, const std::string& text) override;
    void searchBarTextDidBeginEditing(UISearchBar& searchBar) override;
    void searchBarTextDidEndEditing(UISearchBar& searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar& searchBar) override;

    int numberOfRowsInSection(UITableView& tableView, int section) override;

protected:
    // Makes the list the full one and prepares its names for sorting and searching; the
    // caller shows what it wants with updateAppList().
    void setFullAppList(foundation::Dictionary appList);
    // A reused or new subtitle cell showing the application of the row.
    std::shared_ptr<UITableViewCell> appCell(UITableView& tableView, const NSIndexPath& indexPath,
                                             const char* reuseIdentifier) const;

private:
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UISearchController> searchController_;
    foundation::Dictionary fullAppList_;
    foundation::Dictionary appList_;
    // Shared with the index when the full list is shown. Never null.
    AppNameIndex::Identifiers identifiers_;
    // The full list's names, prepared once per accepted list.
    AppNameIndex fullAppNames_;
};
