/*
 * Draws the installed entries as a grouped table and reports a tapped row to the owner's callback.
 * loadView makes this object the table's data source and delegate, after which the table asks it
 * for the row count and cells and tells it of selections. A row's index is its index in entries_,
 * which stays unchanged after construction, so the count, the cells and the selection agree.
 */
#include "hosts/settings/SettingsListController.h"

#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace {

constexpr const char* entryCellIdentifier = "SettingsEntry";

// The entry's icon in the list's size and rounded shape; none when it has none that reads.
std::shared_ptr<UIImage> iconOf(const SettingsEntry& entry) {
    // Either step can come up empty, a missing path or an unreadable picture, and both end in a
    // null image.
    auto path = entry.iconPath();
    auto image = path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
    return image ? UIImage::applicationIconWithWidth(*image, UIImage::pointsOfIconFormat(0)) : nullptr;
}

} // namespace

SettingsListController::SettingsListController(std::vector<SettingsEntry> entries, OpenEntry openEntry)
    : entries_(std::move(entries)), openEntry_(std::move(openEntry)) {
    setTitle(SystemStrings::localized("Settings"));
}

void SettingsListController::loadView() {
    table_ = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStyle::Grouped);
    table_->setDataSource(this);
    table_->setDelegate(this);
    setView(table_);
}

int SettingsListController::numberOfRowsInSection(UITableView&, int) {
    // The section is ignored: the same count is given for whichever one is asked about.
    return static_cast<int>(entries_.size());
}

std::shared_ptr<UITableViewCell> SettingsListController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(entryCellIdentifier, indexPath);
    const SettingsEntry& entry = entries_.at(indexPath.row);
    cell->textLabel()->setText(entry.label);
    // Set even when null, because a reused cell may still carry the icon of the row it showed
    // before.
    cell->imageView()->setImage(iconOf(entry));
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void SettingsListController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Calling an empty std::function throws, so a list made without a callback just deselects the
    // row.
    if (openEntry_)
        openEntry_(entries_.at(indexPath.row));
}
