/*
 * Presents one application rule as a single table section: fixed setting rows, then the rule's
 * condition items, then a row for adding one. The row number alone decides what a row is, and
 * drawing, deleting and tapping share the same helpers for that decision. The rule and its items
 * are inherited state that shares storage with the document, so a removed item is gone from the
 * document as well, and the item editor is handed that same document.
 */
#include "prefs/filter/VLMEditTableController.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "prefs/filter/VLMEditItemController.h"
#include "prefs/framework/Localization.h"

#include <array>

namespace {

// The position here is the row number, and the array's size is tied to fieldRowCount. The second
// string is the key in the rule, followed by the values on offer.
const std::array<FilterRuleEditor::Field, VLMEditTableController::fieldRowCount> ruleFields{{
    {"mode", "mode", {"whitelist", "blacklist"}},
    {"condition", "condition", {"or", "and"}},
    {"action",
     "action",
     {"saveVelmoApp", "showDisplayNosound", "showOffdisplayNosound", "showOffdisplaySound", "block"}},
}};

// A rule without "action" is shown with this one, and gets the key only when one is picked.
constexpr const char* defaultAction = "saveVelmoApp";
// Must match the position of "action" in ruleFields, since it decides which row gets the default.
constexpr int actionRow = 2;

} // namespace

VLMEditTableController::VLMEditTableController()
    : FilterRuleEditor(reuseIdentifier, UITableViewCellStyle::Subtitle) {}

std::optional<std::string> VLMEditTableController::titleForHeaderInSection(UITableView&, int) {
    return localization::string("Condition Setting");
}

int VLMEditTableController::numberOfRowsInSection(UITableView&, int) {
    // The extra row is "New". With four items there are 8 rows: 0 to 2 are settings, 3 to 6 items
    // and 7 is "New".
    return static_cast<int>(itemCount()) + fieldRowCount + 1;
}

std::shared_ptr<UITableViewCell> VLMEditTableController::cellForRowAtIndexPath(UITableView&,
                                                                               const NSIndexPath& indexPath) {
    const int row = indexPath.row;
    if (row < fieldRowCount) {
        // Without a rule the setting rows are still drawn, from an empty dictionary.
        const foundation::Dictionary rule = appCondition_.value_or(foundation::Dictionary());
        auto cell =
            cellWithTitle(indexPath, fieldLine(ruleFields[row], rule,
                                               row == actionRow ? std::optional<std::string>(defaultAction)
                                                                : std::nullopt));
        cell->detailTextLabel()->setText(localization::string("Click to change"));
        cell->detailTextLabel()->setTextColor(UIColor::grayColor());
        return cell;
    }
    if (isItemRow(row))
        return cellWithTitle(indexPath, itemLine(static_cast<std::size_t>(row - fieldRowCount)));
    // What remains after the settings and the items is the "New" row.
    auto cell = cellWithTitle(indexPath, localization::string("New"));
    cell->setTextColorFollowsTintColor(true);
    return cell;
}

UITableViewCellEditingStyle
VLMEditTableController::editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // The settings and "New" offer no delete control; commitEditingStyle() repeats the test before
    // it removes anything.
    return isItemRow(indexPath.row) ? UITableViewCellEditingStyle::Delete : UITableViewCellEditingStyle::None;
}

void VLMEditTableController::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyle::Delete || !isItemRow(indexPath.row))
        return;
    // An item row implies that items_ is set, because itemCount() is 0 without it. Row 5 removes
    // element 2. The removal has to come before the write so that the saved document lacks the
    // item.
    items_->removeAt(static_cast<std::size_t>(indexPath.row - fieldRowCount));
    writeToFile();
    refreshTable();
}

void VLMEditTableController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const int row = indexPath.row;
    if (row < fieldRowCount) {
        presentChoice(indexPath, ruleFields[row], appCondition_);
        return;
    }
    if (!isItemRow(row) && !isNewRow(row))
        return;
    // Row 5 opens element 2, while the "New" row passes -1, which makes the editor append an item
    // of its own.
    openItemEditor(isNewRow(row) ? VLMEditItemController::newItemIndex : row - fieldRowCount);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

std::size_t VLMEditTableController::itemCount() const {
    return items_ ? items_->size() : 0;
}

bool VLMEditTableController::isItemRow(int row) const {
    // The lower bound is tested first so that a negative difference, such as 1 - 3 for a setting
    // row, is never converted to an unsigned number.
    return row >= fieldRowCount && static_cast<std::size_t>(row - fieldRowCount) < itemCount();
}

bool VLMEditTableController::isNewRow(int row) const {
    // The row just past the last item: row 3 when there are none, row 7 when there are four.
    return row >= fieldRowCount && static_cast<std::size_t>(row - fieldRowCount) == itemCount();
}

// Callers must have checked isItemRow(), as neither items_ nor the index is tested here. The type
// and method pass through label(), whereas the keyword is shown as stored.
std::string VLMEditTableController::itemLine(std::size_t index) const {
    // NOTE: An element that is not a dictionary keeps its place as a blank row.
    std::optional<foundation::Dictionary> item = (*items_)[index].asDictionary();
    if (!item)
        return {};
    return label(item->string("type")) + " " + label(item->string("method")) + " " +
           item->string("keyword").value_or(std::string());
}

void VLMEditTableController::openItemEditor(std::int64_t index) {
    auto editor = std::make_shared<VLMEditItemController>();
    // Everything is set before the push, because the editor picks its item when its view loads.
    // Passing data_ lets both screens work on the same lists.
    editor->set_data(data_);
    editor->setSectionID(sectionID());
    editor->setAppName(appName());
    editor->setIndex(index);
    pushController(editor);
}
