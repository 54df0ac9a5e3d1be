#pragma once

// The replacement editor: six rows, one per editable value of one rule (the tested text
// and how it is tested, the keyword, and the application, title and body shown instead).
// Each change is stored in the rule, which is shared with the list, and written to the
// file at once. The list sets _data, index and appName before pushing the editor.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "prefs/applist/VLMAppSelecting.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UITableView;

class VLMReplaceItemController : public PSViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public VLMAppSelecting {
public:
    static constexpr const char* reuseIdentifier = "ReplaceItemCell";

    std::string_view className() const override { return "VLMReplaceItemController"; }

    // The list's file contents: the editor keeps a copy of the top level only, so the
    // rule list and the rules are the list's own objects.
    const std::optional<foundation::Dictionary>& _data() const { return data_; }
    void set_data(const foundation::Dictionary& data) { data_ = data.topLevelCopy(); }
    // The position of the edited rule in "Enabled".
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    // The display name of the rule's application: the screen's title.
    const std::optional<std::string>& appName() const { return appName_; }
    void setAppName(std::optional<std::string> appName) { appName_ = std::move(appName); }
    // The edited rule, taken when the view loads; none when "Enabled" has no dictionary
    // at index, and then no change is kept.
    const std::optional<foundation::Dictionary>& replaceItem() const { return replaceItem_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void writeToFile();
    // Nothing to load: the editor's data is shared with the list.
    void updateItems() {}
    void refreshTable();
    // The picker's pick for "Replace app to": stores the bundle identifier.
    void selectApp(const std::string& identifier) override;

    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }

    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return UITableViewCellEditingStyle::None;
    }
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::string valueOf(std::string_view key) const;
    // Stores the text under the key of the rule, then writes and redraws.
    void setValue(const std::string& key, const std::string& value);

    std::optional<foundation::Dictionary> data_;
    std::int32_t index_ = 0;
    std::optional<std::string> appName_;
    std::optional<foundation::Dictionary> replaceItem_;
    std::shared_ptr<UITableView> tableView_;
};
