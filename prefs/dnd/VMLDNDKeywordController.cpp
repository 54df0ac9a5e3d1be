/*
 * Edits an in-memory keyword array, data_, that mirrors the keyword file and backs the table
 * directly: row i is data_[i], and one extra row after the last keyword opens the alert for
 * adding. Loading replaces data_ as a whole, so an edit must be stored before the next load or it
 * is lost. Adding and moving store at once, while a deletion stays in memory until a later store,
 * at the latest the one made when the screen disappears.
 */
#include "prefs/dnd/VMLDNDKeywordController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "prefs/dnd/KeywordFile.h"
#include "prefs/framework/EditingTable.h"
#include "prefs/framework/Localization.h"
#include "prefs/framework/TextEntryAlert.h"

namespace {
const runtime::ClassRegistration<VMLDNDKeywordController> registration{"VMLDNDKeywordController",
                                                                       "PSViewController"};
} // namespace

void VMLDNDKeywordController::viewDidLoad() {
    PSViewController::viewDidLoad();
    // Takes its size from the current view, which setView() then replaces with this table.
    tableView_ = EditingTable::make(view()->frame().size, *this, reuseIdentifier);
    setTitle(localization::string("Set keyword"));
    setView(tableView_);
    updateItems();
}

void VMLDNDKeywordController::viewWillAppear(bool animated) {
    PSViewController::viewWillAppear(animated);
    updateItems();
}

void VMLDNDKeywordController::viewWillDisappear(bool animated) {
    PSViewController::viewWillDisappear(animated);
    // Also the point where deletions not yet followed by an add or a move reach the file.
    writeToFile();
}

void VMLDNDKeywordController::updateItems() {
    data_ = keywordfile::load();
}

void VMLDNDKeywordController::writeToFile() {
    keywordfile::store(data_);
}

// Discards what data_ holds in favour of the file's content, so unsaved edits must be written
// first.
void VMLDNDKeywordController::refreshTable() {
    updateItems();
    if (tableView_)
        tableView_->reloadData();
}

std::optional<std::string> VMLDNDKeywordController::titleForHeaderInSection(UITableView&, int) {
    return localization::string("Keyword List");
}

int VMLDNDKeywordController::numberOfRowsInSection(UITableView&, int) {
    // The extra row is the "New" row: 3 keywords give 4 rows, and an empty list still gives 1.
    return static_cast<int>(data_.size()) + 1;
}

std::shared_ptr<UITableViewCell>
VMLDNDKeywordController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier, indexPath);
    const bool isKeyword = isKeywordRow(indexPath);
    // An element that is not a string yields null and shows a blank row instead of being skipped,
    // which keeps row numbers equal to array indexes.
    const std::string* keyword = isKeyword ? data_[indexPath.row].asString() : nullptr;
    cell->textLabel()->setText(isKeyword ? (keyword ? *keyword : std::string())
                                         : localization::string("New"));
    // Cells are reused between keyword rows and the "New" row, so both set the colour.
    cell->setTextColorFollowsTintColor(!isKeyword);
    return cell;
}

bool VMLDNDKeywordController::canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isKeywordRow(indexPath);
}

bool VMLDNDKeywordController::canMoveRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isKeywordRow(indexPath);
}

UITableViewCellEditingStyle
VMLDNDKeywordController::editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isKeywordRow(indexPath) ? UITableViewCellEditingStyle::Delete : UITableViewCellEditingStyle::None;
}

void VMLDNDKeywordController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                 const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyle::Delete || !isKeywordRow(indexPath))
        return;
    // NOTE: The file is not written here: the deletion reaches it with the next store,
    // when the screen disappears or with the next add or move.
    data_ = data_.topLevelCopy();
    // data_ was just replaced by its top-level copy, so the removal does not reach other holders
    // of the earlier array. It has to shrink before the table deletes the row, because UIKit
    // compares the row counts: with 3 keywords, 4 rows must become 3.
    data_.removeAt(indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Middle);
}

void VMLDNDKeywordController::moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& from,
                                                 const NSIndexPath& to) {
    // A drop onto the "New" row or below it changes nothing; the reload puts the row back.
    if (isKeywordRow(from) && isKeywordRow(to)) {
        // The value is held separately because removeAt() takes it out of the array. The target is
        // the final position, so it needs no adjustment after the removal: moving row 0 to row 2
        // in [a, b, c] leaves [b, c], and inserting at 2 appends, giving [b, c, a].
        foundation::Value keyword = data_[from.row];
        data_.removeAt(from.row);
        data_.insert(to.row, std::move(keyword));
        writeToFile();
    }
    tableView.reloadData();
}

void VMLDNDKeywordController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!isKeywordRow(indexPath))
        presentAddAlert();
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Looks at the row only, not the section. With 2 keywords, rows 0 and 1 are keywords and row 2 is
// the "New" row; this check guards the indexing of data_ in the other methods.
bool VMLDNDKeywordController::isKeywordRow(const NSIndexPath& indexPath) const {
    return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < data_.size();
}

void VMLDNDKeywordController::presentAddAlert() {
    // The alert's callback holds the screen weakly, so an open alert does not keep it alive and an
    // answer after it is gone does nothing. The cast is valid because the pointer was taken from
    // this very object.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    presentViewController(
        textentryalert::make(weakSelf, "Add penetrating keywords", std::string(), "OK",
                             [weakSelf](const std::string& text) {
                                 if (auto self = weakSelf.lock())
                                     static_cast<VMLDNDKeywordController&>(*self).addKeyword(text);
                             }),
        true);
}

void VMLDNDKeywordController::addKeyword(const std::string& keyword) {
    if (keyword.empty())
        return;
    // Empty text has been dropped, but a duplicate is appended like other text. The write must
    // come before refreshTable(), which reloads data_ from the file and would otherwise drop the
    // new keyword. Deletions still waiting in data_ are stored by the same write.
    data_.append(keyword);
    writeToFile();
    refreshTable();
}
