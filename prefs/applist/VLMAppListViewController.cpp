#include "prefs/applist/VLMAppListViewController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITableView.h"
#include "prefs/framework/Localization.h"

namespace {

// Format 0 of the platform's icon lookup: the home-screen icon.
constexpr int homeScreenIconFormat = 0;

std::shared_ptr<runtime::Object> makeWithoutSource() {
    return VLMAppListViewController::make(nullptr);
}

const runtime::ClassRegistration<VLMAppListViewController> registration{
    "VLMAppListViewController", "PSViewController", {}, &makeWithoutSource};

} // namespace

std::shared_ptr<VLMAppListViewController>
VLMAppListViewController::make(std::shared_ptr<VLMAppSelecting> source) {
    auto picker = std::make_shared<VLMAppListViewController>();
    picker->srcController_ = std::move(source);
    becomeAppListReceiver(picker);
    return picker;
}

VLMAppListViewController::VLMAppListViewController()
    : searchController_(std::make_shared<UISearchController>()) {
    setTitle(Localization::string("Applications"));

    searchController_->setObscuresBackgroundDuringPresentation(false);
    searchController_->setDelegate(this);
    searchController_->searchBar()->setDelegate(this);
    searchController_->searchBar()->setPlaceholder(Localization::string("Search"));
    navigationItem().setSearchController(searchController_);
    navigationItem().setHidesSearchBarWhenScrolling(false);

    tableView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Grouped);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);
}

VLMAppListViewController::~VLMAppListViewController() {
    // The table and the search bar may outlive the picker (the display holds what it
    // shows), and they keep plain pointers to it.
    tableView_->setDelegate(nullptr);
    tableView_->setDataSource(nullptr);
    searchController_->setDelegate(nullptr);
    searchController_->searchBar()->setDelegate(nullptr);
}

void VLMAppListViewController::recieveAppList(const foundation::Dictionary& appList) {
    if (appList.size() <= 1)
        return;
    fullAppList_ = appList;
    fullAppNames_ = AppNameIndex(fullAppList_);
    updateAppList(fullAppList_);
}

void VLMAppListViewController::updateAppList(const foundation::Dictionary& appList) {
    appList_ = appList;
    identifiers_ = fullAppNames_.sortedIdentifiers(appList_);
    tableView_->reloadData();
}

void VLMAppListViewController::searchWithText(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        updateAppList(fullAppList_);
        return;
    }
    updateAppList(fullAppNames_.entriesWithNameContaining(*text));
}

void VLMAppListViewController::textDidChange(UISearchBar&, const std::string& text) {
    searchWithText(text);
}

void VLMAppListViewController::searchBarTextDidBeginEditing(UISearchBar& searchBar) {
    searchBar.setShowsCancelButton(true, true);
}

void VLMAppListViewController::searchBarTextDidEndEditing(UISearchBar& searchBar) {
    searchWithText(searchBar.text());
}

void VLMAppListViewController::searchBarCancelButtonClicked(UISearchBar& searchBar) {
    searchBar.resignFirstResponder();
    searchBar.setShowsCancelButton(false, true);
    searchWithText(std::nullopt);
}

int VLMAppListViewController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(identifiers_.size());
}

std::shared_ptr<UITableViewCell>
VLMAppListViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier);
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, reuseIdentifier);
    const std::string& identifier = identifiers_.at(static_cast<std::size_t>(indexPath.row));
    cell->textLabel()->setText(fullAppList_.string(identifier).value_or(""));
    cell->detailTextLabel()->setText(identifier);
    cell->detailTextLabel()->setTextColor(UIColor::grayColor());
    cell->imageView()->setImage(UIImage::applicationIconImageForBundleIdentifier(
        identifier, homeScreenIconFormat, UIScreen::mainScreen().scale()));
    return cell;
}

void VLMAppListViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Closing the picker may drop the navigation stack's reference to it.
    auto self = shared_from_this();
    std::string identifier = identifiers_.at(static_cast<std::size_t>(indexPath.row));
    if (srcController_)
        srcController_->selectApp(identifier);
    tableView.deselectRowAtIndexPath(indexPath, true);
    dismissAnimated(true);
}
