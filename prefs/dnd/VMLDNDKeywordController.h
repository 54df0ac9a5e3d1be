#pragma once

// The do-not-disturb keyword list: one row per keyword and a last "New" row that adds
// one through an alert. Keywords are deleted with the delete control and reordered by
// dragging; an add or a move is stored at once, a deletion only with the next store.
// NOTE: "VML", not "VLM": Root.plist opens this pane by that class name.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UITableView;

class VMLDNDKeywordController : public PSViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate {
public:
    static constexpr const char* reuseIdentifier = "VMLDNDKeywordCell";

    std::string_view className() const override { return "VMLDNDKeywordController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The keywords being edited; an element that is not a string shows as empty text.
    const foundation::Array& data() const { return data_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

    void updateItems();
    void writeToFile();
    void refreshTable();

    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canMoveRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;
    void moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& from, const NSIndexPath& to) override;

    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView,
                                                              const NSIndexPath& indexPath) override;
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    bool isKeywordRow(const NSIndexPath& indexPath) const;
    void presentAddAlert();
    void addKeyword(const std::string& keyword);

    foundation::Array data_;
    std::shared_ptr<UITableView> tableView_;
};
