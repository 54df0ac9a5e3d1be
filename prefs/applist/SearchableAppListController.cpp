/*
 * Holds a full dictionary of application names keyed by bundle identifier, a name index built from
 * it and the subset on display. A derived screen passes a list to setFullAppList(), which replaces
 * dictionary and index together, then calls updateAppList(), which sorts the identifiers and
 * reloads the table. Search bar events go through searchWithText(), which selects entries with the
 * index and ends in the same updateAppList(). Replaced lists are parked and freed on a later turn
 * of the main run loop.
 */
#include "prefs/applist/SearchableAppListController.h"

#include "platform/foundation/RunLoop.h"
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

#include <optional>
#include <utility>

namespace {

// Format 0 of the platform's icon lookup: the home-screen icon.
constexpr int homeScreenIconFormat = 0;

struct LeavingList {
    foundation::Dictionary list;
    AppNameIndex names;
};

// Main thread only.
std::optional<LeavingList>& leavingList() {
    // Allocated once and never deleted, so no destructor runs for it when the process exits.
    static auto* leaving = new std::optional<LeavingList>;
    return *leaving;
}

// Freeing a long list takes a while, so the one replaced waits for a later turn, after the
// display has shown the new one. One at a time: lists replaced in a burst, before the loop
// turns, do not pile up.
void letGoLater(foundation::Dictionary list, AppNameIndex names) {
    // Read before the assignment, which makes has_value() true. If lists A, B and C are replaced
    // in one turn, A posts the reset, B frees A on the spot, C frees B, and the single posted
    // reset frees C.
    bool pending = leavingList().has_value();
    leavingList() = LeavingList{std::move(list), std::move(names)};
    if (!pending)
        foundation::RunLoop::main().post([] { leavingList().reset(); });
}

} // namespace

SearchableAppListController::SearchableAppListController()
    : searchController_(std::make_shared<UISearchController>()) {
    // numberOfRowsInSection() dereferences identifiers_ without a check, so it is set from the
    // still empty list before the table gets its data source.
    identifiers_ = fullAppNames_.sortedIdentifiers(fullAppList_);
    searchController_->setObscuresBackgroundDuringPresentation(false);
    searchController_->setDelegate(this);
    searchController_->searchBar()->setDelegate(this);
    searchController_->searchBar()->setPlaceholder(localization::string("Search"));
    navigationItem().setSearchController(searchController_);
    navigationItem().setHidesSearchBarWhenScrolling(false);

    tableView_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStyle::Grouped);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    view()->addSubview(tableView_);
}

SearchableAppListController::~SearchableAppListController() {
    // The table and the search bar may outlive the screen (the display holds what it
    // shows), and they keep plain pointers to it.
    tableView_->setDelegate(nullptr);
    tableView_->setDataSource(nullptr);
    searchController_->setDelegate(nullptr);
    searchController_->searchBar()->setDelegate(nullptr);
}

void SearchableAppListController::setFullAppList(foundation::Dictionary appList) {
    foundation::Dictionary previousList = std::exchange(fullAppList_, std::move(appList));
    // fullAppList_ already holds the new list here, so the new index is built from it.
    // identifiers_ still describes the old rows until updateAppList() runs, so the caller should
    // show a list before the table asks for cells again.
    letGoLater(std::move(previousList), std::exchange(fullAppNames_, AppNameIndex(fullAppList_)));
}

void SearchableAppListController::updateAppList(const foundation::Dictionary& appList) {
    appList_ = appList;
    // The row count and the row contents both come from identifiers_, so it is replaced before the
    // reload asks for them.
    identifiers_ = fullAppNames_.sortedIdentifiers(appList_);
    tableView_->reloadData();
}

void SearchableAppListController::searchWithText(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        updateAppList(fullAppList_);
        return;
    }
    updateAppList(fullAppNames_.entriesWithNameContaining(*text));
}

void SearchableAppListController::textDidChange(UISearchBar&, const std::string& text) {
    searchWithText(text);
}

void SearchableAppListController::searchBarTextDidBeginEditing(UISearchBar& searchBar) {
    searchBar.setShowsCancelButton(true, true);
}

void SearchableAppListController::searchBarTextDidEndEditing(UISearchBar& searchBar) {
    searchWithText(searchBar.text());
}

void SearchableAppListController::searchBarCancelButtonClicked(UISearchBar& searchBar) {
    // Giving up the focus can end editing, which searches again with the text still in the bar.
    // The full list is therefore shown last, so that it replaces that result.
    searchBar.resignFirstResponder();
    searchBar.setShowsCancelButton(false, true);
    searchWithText(std::nullopt);
}

int SearchableAppListController::numberOfRowsInSection(UITableView&, int) {
    return static_cast<int>(identifiers_->size());
}

std::shared_ptr<UITableViewCell> SearchableAppListController::appCell(UITableView& tableView,
                                                                      const NSIndexPath& indexPath,
                                                                      const char* reuseIdentifier) const {
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier);
    if (!cell)
        cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, reuseIdentifier);
    const std::string& identifier = identifiers_->at(static_cast<std::size_t>(indexPath.row));
    // The name comes from the full list even while a search result is shown, since the result's
    // identifiers are keys of that list too. An identifier without a string there gets a blank
    // title.
    cell->textLabel()->setText(fullAppList_.string(identifier).value_or(""));
    cell->detailTextLabel()->setText(identifier);
    cell->detailTextLabel()->setTextColor(UIColor::grayColor());
    cell->imageView()->setImage(UIImage::applicationIconImageForBundleIdentifier(
        identifier, homeScreenIconFormat, UIScreen::mainScreen().scale()));
    return cell;
}
