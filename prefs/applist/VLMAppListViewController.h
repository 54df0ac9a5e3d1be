#pragma once

// The app picker: the installed applications (name, grey bundle identifier, icon)
// sorted by name and searchable by name. Picking one hands its identifier to the screen
// that opened the picker and closes the picker. Its list comes only from the app-list
// exchange: the picker becomes the current receiver when it is made, and the table has
// no rows until an answer is accepted.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UISearchControllerDelegate.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/applist/AppNameIndex.h"
#include "prefs/applist/VLMAppSelecting.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UISearchController;
class UITableView;

class VLMAppListViewController : public PSViewController,
                                 public UITableViewDelegate,
                                 public UITableViewDataSource,
                                 public UISearchControllerDelegate,
                                 public UISearchBarDelegate,
                                 public AppListReceiver {
public:
    static constexpr const char* reuseIdentifier = "ApplistCell";

    // A picker for source (the system's init:) that has become the app-list receiver and
    // sent the request. The caller pushes it with pushController().
    static std::shared_ptr<VLMAppListViewController> make(std::shared_ptr<VLMAppSelecting> source);
    // The same for a source screen that passes itself.
    template <typename Screen>
    requires std::derived_from<Screen, VLMAppSelecting> && std::derived_from<Screen, UIViewController>
    static std::shared_ptr<VLMAppListViewController> make(Screen& source) {
        return make(std::static_pointer_cast<Screen>(source.shared_from_this()));
    }

    // Builds the screen (title, search controller, table) without a list; make() is
    // how screens create it.
    VLMAppListViewController();
    ~VLMAppListViewController() override;

    std::string_view className() const override { return "VLMAppListViewController"; }

    const std::shared_ptr<VLMAppSelecting>& srcController() const { return srcController_; }
    // For a picker created by name, which has no source yet.
    void setSrcController(std::shared_ptr<VLMAppSelecting> source) { srcController_ = std::move(source); }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<UISearchController>& searchController() const { return searchController_; }
    // The last list accepted; never filtered.
    const foundation::Dictionary& fullAppList() const { return fullAppList_; }
    // The list shown: the full list or a search result.
    const foundation::Dictionary& appList() const { return appList_; }
    // The keys of appList in display order: row i shows identifiers()[i].
    const std::vector<std::string>& identifiers() const { return identifiers_; }

    // Accepts a list of more than one entry and shows it whole, whatever the search bar
    // holds.
    void recieveAppList(const foundation::Dictionary& appList) override;
    // Shows the list, sorted by name.
    void updateAppList(const foundation::Dictionary& appList);
    // Shows the entries of the full list whose names contain the text, ignoring case;
    // no text or an empty one shows the full list.
    void searchWithText(const std::optional<std::string>& text);

    void textDidChange(UISearchBar& searchBar, const std::string& text) override;
    void searchBarTextDidBeginEditing(UISearchBar& searchBar) override;
    void searchBarTextDidEndEditing(UISearchBar& searchBar) override;
    void searchBarCancelButtonClicked(UISearchBar& searchBar) override;

    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    // Hands the identifier to the source once, deselects the row and closes the picker.
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<VLMAppSelecting> srcController_;
    std::shared_ptr<UITableView> tableView_;
    std::shared_ptr<UISearchController> searchController_;
    foundation::Dictionary fullAppList_;
    foundation::Dictionary appList_;
    std::vector<std::string> identifiers_;
    // The full list's names, prepared once per accepted list.
    AppNameIndex fullAppNames_;
};
