#include "hosts/settings/SettingsListController.h"

#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace {
constexpr const char* entryCellIdentifier = "SettingsEntry";
}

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
    return static_cast<int>(entries_.size());
}

std::shared_ptr<UITableViewCell> SettingsListController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(entryCellIdentifier, indexPath);
    cell->textLabel()->setText(entries_.at(indexPath.row).label);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void SettingsListController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (openEntry_)
        openEntry_(entries_.at(indexPath.row));
}
