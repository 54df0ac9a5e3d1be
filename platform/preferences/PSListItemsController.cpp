/*
 * Presents the choices of one list specifier as rows, checks the row whose value equals the
 * current one, and hands a new choice to the pane that opened the screen. Each choice becomes a
 * list-item specifier with its value stored under "value", so the base class can build the table
 * as usual. The current value is read from and written to the parent pane with the list's own
 * specifier; this screen keeps no copy.
 */
#include "platform/preferences/PSListItemsController.h"

#include "platform/preferences/PSSpecifier.h"
#include "platform/runtime/ClassRegistration.h"

namespace {
const runtime::ClassRegistration<PSListItemsController> registration{"PSListItemsController",
                                                                     "PSListController"};
} // namespace

void PSListItemsController::viewDidLoad() {
    PSListController::viewDidLoad();
    if (specifier()) {
        setTitle(specifier()->name());
    }
}

const PSSpecifierList& PSListItemsController::specifiers() {
    if (PSListController::specifiers().empty() && specifier()) {
        const foundation::Array& values = specifier()->values();
        const auto& titles = specifier()->titles();
        PSSpecifierList items;
        // Values and titles are paired by position and the shorter list sets the limit: three
        // values with two titles give two rows.
        for (std::size_t index = 0; index < values.size() && index < titles.size(); ++index) {
            auto item = std::make_shared<PSSpecifier>(titles[index], PSCellType::ListItem, weakSelf());
            item->setProperty("value", values[index]);
            items.push_back(std::move(item));
        }
        setSpecifiers(std::move(items));
    }
    return PSListController::specifiers();
}

// Null when there is no parent or it is not a list controller. Rows are then built unchecked, and
// a tap only moves the checkmark.
std::shared_ptr<PSListController> PSListItemsController::pane() const {
    return std::dynamic_pointer_cast<PSListController>(parentController());
}

void PSListItemsController::showCheckmark(UITableViewCell& cell, const PSSpecifier& item,
                                          const std::optional<foundation::Value>& chosen) {
    const foundation::Value* value = item.propertyForKey("value");
    const bool checked = chosen && value && *value == *chosen;
    // The unchecked case is set explicitly because a reused cell may still carry the checkmark of
    // another row.
    cell.setAccessoryType(checked ? UITableViewCellAccessoryType::Checkmark
                                  : UITableViewCellAccessoryType::None);
}

std::shared_ptr<UITableViewCell> PSListItemsController::cellForRowAtIndexPath(UITableView& tableView,
                                                                              const NSIndexPath& indexPath) {
    auto cell = PSListController::cellForRowAtIndexPath(tableView, indexPath);
    const auto item = specifierAtIndexPath(indexPath);
    const auto owner = pane();
    if (item) {
        showCheckmark(*cell, *item, owner ? owner->readPreferenceValue(specifier()) : std::nullopt);
    }
    return cell;
}

void PSListItemsController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto item = specifierAtIndexPath(indexPath);
    const foundation::Value* value = item ? item->propertyForKey("value") : nullptr;
    if (!value) {
        return;
    }
    // Copied because value points into the item's properties, while the owner's override of
    // setPreferenceValue may do anything to the specifiers before the loop below uses the choice.
    const foundation::Value chosen = *value;
    if (const auto owner = pane()) {
        owner->setPreferenceValue(chosen, specifier());
    }
    // Only visible rows need changing here; others get their mark in cellForRowAtIndexPath.
    // Comparing with the tapped value, not a fresh read, moves the mark even when the owner does
    // not store the choice.
    for (const auto& visible : tableView.indexPathsForVisibleRows()) {
        const auto row = specifierAtIndexPath(visible);
        if (const auto cell = tableView.cellForRowAtIndexPath(visible); cell && row) {
            showCheckmark(*cell, *row, chosen);
        }
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}
