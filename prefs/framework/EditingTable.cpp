/*
 * Configures a grouped table that stays in editing mode for a screen supplying its rows.
 */
#include "prefs/framework/EditingTable.h"

#include "platform/uikit/UITableView.h"

std::shared_ptr<UITableView> EditingTable::make(CGSize size, UITableViewDataSource& dataSource,
                                                UITableViewDelegate& delegate,
                                                const std::string& reuseIdentifier,
                                                UITableViewCellStyle cellStyle) {
    auto table = std::make_shared<UITableView>(CGRect({0, 0}, size), UITableViewStyle::Grouped);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The table gets plain pointers, so the caller must keep both objects alive while it uses
    // them.
    table->setDataSource(&dataSource);
    table->setDelegate(&delegate);
    table->registerClass(
        [cellStyle](const std::string& identifier) {
            return std::make_shared<UITableViewCell>(cellStyle, identifier);
        },
        reuseIdentifier);
    table->setEditing(true);
    // The two selection flags are separate; as the table stays in editing mode, the second one
    // decides about taps.
    table->setAllowsSelection(false);
    table->setAllowsSelectionDuringEditing(true);
    return table;
}
