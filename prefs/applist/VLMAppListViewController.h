#pragma once

// The app picker: the installed applications (name, grey bundle identifier, icon)
// sorted by name and searchable by name. Picking one hands its identifier to the screen
// that opened the picker and closes the picker. Its list comes only from the app-list
// exchange: the picker becomes the current receiver when it is made, and the table has
// no rows until an answer is accepted.

#include "prefs/applist/SearchableAppListController.h"
#include "prefs/applist/VLMAppSelecting.h"

#include <concepts>
#include <memory>
#include <string_view>

class VLMAppListViewController : public SearchableAppListController {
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

    std::string_view className() const override { return "VLMAppListViewController"; }

    const std::shared_ptr<VLMAppSelecting>& srcController() const { return srcController_; }
    // For a picker created by name, which has no source yet.
    void setSrcController(std::shared_ptr<VLMAppSelecting> source) { srcController_ = std::move(source); }

    // Accepts a list of more than one entry and shows it whole, whatever the search bar
    // holds.
    void recieveAppList(const foundation::Dictionary& appList) override;

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    // Hands the identifier to the source once, deselects the row and closes the picker.
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<VLMAppSelecting> srcController_;
};
