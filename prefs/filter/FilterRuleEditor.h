#pragma once

// What the condition list editor and the condition item editor share: the rule of one
// application, found by its bundle identifier in a top-level copy of the filter list's
// document (so the lists, the rule and its items are the filter list's own objects), a
// table in editing mode for good, a redraw each time the screen becomes visible and a
// save each time it is covered or closed. Neither editor ever reloads the file.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIAlertController;
class UITableView;

class FilterRuleEditor : public PSViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    // A stored value that the rows offer: its label key, its key in the dictionary and
    // the values of its choice sheet, in order.
    struct Field {
        const char* labelKey;
        const char* key;
        std::vector<std::string> values;
    };

    // The application's bundle identifier; none finds no rule.
    const std::optional<std::string>& sectionID() const { return sectionID_; }
    void setSectionID(std::optional<std::string> identifier) { sectionID_ = std::move(identifier); }
    // The screen's title; may be blank.
    const std::string& appName() const { return appName_; }
    void setAppName(std::string name) { appName_ = std::move(name); }
    // Keeps a copy of the document's top level only.
    const foundation::Dictionary& data() const { return data_; }
    void set_data(const foundation::Dictionary& document) { data_ = document.topLevelCopy(); }

    const std::vector<std::string>& sections() const { return sections_; }
    const std::optional<foundation::Dictionary>& appCondition() const { return appCondition_; }
    const std::optional<foundation::Array>& items() const { return items_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void writeToFile();
    // Reads no file: it only picks up the rule's "items" again, which the item editor
    // may have given the rule since.
    void updateItems();
    void refreshTable();

    bool canMoveRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }

protected:
    FilterRuleEditor(std::string reuseIdentifier, UITableViewCellStyle cellStyle);

    // The label of a stored value; blank when there is none.
    static std::string label(const std::optional<std::string>& value);
    // "<label of the field> : <label of its value>", with shownWhenAbsent for a missing value.
    static std::string fieldLine(const Field& field, const foundation::Dictionary& target,
                                 const std::optional<std::string>& shownWhenAbsent = std::nullopt);
    // A reused cell with only the title line filled.
    std::shared_ptr<UITableViewCell> cellWithTitle(const NSIndexPath& indexPath, std::string title);

    // The field's choice sheet; the value picked is stored in target (when there is
    // one), then the document is saved and the table redrawn.
    void presentChoice(const NSIndexPath& indexPath, const Field& field,
                       std::optional<foundation::Dictionary> target);
    // Stores text under key of target (when there is one), saves and redraws.
    void store(std::optional<foundation::Dictionary> target, const std::string& key, const std::string& text);
    // Presents the sheet or alert animated, then deselects the row with animation.
    void presentForRow(std::shared_ptr<UIAlertController> alert, const NSIndexPath& indexPath);

    foundation::Dictionary data_;
    std::vector<std::string> sections_;
    std::optional<foundation::Dictionary> appCondition_;
    std::optional<foundation::Array> items_;

private:
    std::string reuseIdentifier_;
    UITableViewCellStyle cellStyle_;
    std::optional<std::string> sectionID_;
    std::string appName_;
    std::shared_ptr<UITableView> tableView_;
};
