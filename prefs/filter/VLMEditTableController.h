#pragma once

// The condition list editor: one application rule's mode, condition and action, each
// changed through a choice sheet, then the rule's condition items (delete control, tap
// to edit) and a "New" row that opens the item editor for a new item. Every choice is
// saved at once. Rows cannot be moved.

#include "prefs/filter/FilterRuleEditor.h"

class VLMEditTableController : public FilterRuleEditor {
public:
    static constexpr const char* reuseIdentifier = "EditTableCell";
    // The rows above the items: mode, condition and action.
    static constexpr int fieldRowCount = 3;

    VLMEditTableController();

    std::string_view className() const override { return "VLMEditTableController"; }

    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView,
                                                              const NSIndexPath& indexPath) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::size_t itemCount() const;
    bool isItemRow(int row) const;
    bool isNewRow(int row) const;
    std::string itemLine(std::size_t index) const;
    void openItemEditor(std::int64_t index);
};
