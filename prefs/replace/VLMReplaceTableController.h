#pragma once

// The replacement list: one row per replacement rule, with the watched application's
// icon and name. "New" opens the app picker, whose pick appends a rule to the file;
// a tap opens the rule in the replacement editor; the delete control removes a rule.
// Rows cannot be moved. The screen is an app-list receiver, for the names.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/applist/VLMAppSelecting.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UITableView;

class VLMReplaceTableController : public PSViewController,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate,
                                  public AppListReceiver,
                                  public VLMAppSelecting {
public:
    static constexpr const char* reuseIdentifier = "ReplaceTableCell";

    // A new screen that has become the app-list receiver and sent the request.
    static std::shared_ptr<VLMReplaceTableController> make();

    std::string_view className() const override { return "VLMReplaceTableController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The keys of the file shown as sections (["Enabled"]) and their header titles.
    const std::vector<std::string>& sections() const { return sections_; }
    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
    // The file's contents, shared with an open editor.
    const foundation::Dictionary& data() const { return data_; }
    const foundation::Dictionary& fullAppList() const { return fullAppList_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

    void recieveAppList(const foundation::Dictionary& appList) override;
    // The "New" button: pushes the app picker with this screen as its source.
    void createNew();
    // The picker's pick: appends a new rule for the application to the file.
    void selectApp(const std::string& identifier) override;
    void updateItems();
    void writeToFile();
    void refreshTable();

    int numberOfSectionsInTableView(UITableView& tableView) override;
    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;

    bool shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // The rules of a section; empty for a section the table does not have.
    foundation::Array rulesIn(int section) const;
    std::optional<foundation::Value> ruleAt(const NSIndexPath& indexPath) const;

    std::vector<std::string> sections_;
    std::vector<std::string> sectionTitles_;
    foundation::Dictionary data_;
    foundation::Dictionary fullAppList_;
    std::shared_ptr<UITableView> tableView_;
};
