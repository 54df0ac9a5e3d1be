#pragma once

// The condition item editor: which text of a notification one condition item examines,
// how it compares, and its keyword, each saved at once. Opened for index -1, it makes a
// new item with the defaults and appends it to the rule's "items" straight away (giving
// the rule an empty "items" first when it has none), so the item is kept even when the
// user leaves without a change.

#include "prefs/filter/FilterRuleEditor.h"

#include <cstdint>

class VLMEditItemController : public FilterRuleEditor {
public:
    static constexpr const char* reuseIdentifier = "EditItemCell";
    static constexpr std::int64_t newItemIndex = -1;

    VLMEditItemController();

    std::string_view className() const override { return "VLMEditItemController"; }

    // The item's position in the rule's "items"; newItemIndex asks for a new item.
    std::int64_t index() const { return index_; }
    void setIndex(std::int64_t index) { index_ = index; }
    // The item being edited: the same object as in the rule's "items", or a detached
    // one when the rule or the element is missing (its edits are then stored nowhere).
    const foundation::Dictionary& item() const { return item_; }

    void viewDidLoad() override;

    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return UITableViewCellEditingStyle::None;
    }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    foundation::Dictionary itemToEdit();
    void presentKeywordDialog(const NSIndexPath& indexPath);

    std::int64_t index_ = 0;
    foundation::Dictionary item_;
};
