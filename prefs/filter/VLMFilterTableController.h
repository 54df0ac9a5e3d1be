#pragma once

// The filter list: every application rule of the main preference file, switched-on
// rules ("Enabled") in the first section and switched-off ones ("Disabled") in the
// second, each row with the application's name and icon. Dragging a rule reorders it
// or moves it to the other list; the delete control removes it; a tap opens it in the
// condition list editor; "New" opens the app picker, whose pick adds a rule to the
// file. The screen reloads the file whenever it becomes visible and saves it whenever
// it is covered or closed. Until the user declines it for good, every appearance shows
// the first-visit reminder. The screen is an app-list receiver, for the names.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UIGeometry.h"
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
class UIView;

class VLMFilterTableController : public PSViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate,
                                 public AppListReceiver,
                                 public VLMAppSelecting {
public:
    static constexpr const char* reuseIdentifier = "FilterTableCell";
    static constexpr const char* reminderImagePath =
        "/Library/PreferenceBundles/VelmoPrefs.bundle/NotificationButton@2x.png";
    // The reminder's picture is shown at this fraction of its size.
    static constexpr double reminderImageScale = 0.6;
    static constexpr CGSize reminderCornerRadii{7, 7};

    // A new screen that has become the app-list receiver and sent the request; the name
    // "VLMFilterTableController" creates it the same way.
    static std::shared_ptr<VLMFilterTableController> make();

    // Builds the table and loads the document; make() also joins the app-list exchange.
    VLMFilterTableController();

    std::string_view className() const override { return "VLMFilterTableController"; }

    const std::vector<std::string>& sections() const { return sections_; }
    const std::vector<std::string>& sectionTitles() const { return sectionTitles_; }
    // The whole main preference file as last loaded; its lists are shared with an open editor.
    const foundation::Dictionary& data() const { return data_; }
    // The reminder flag as read at the last appearance: true once declined.
    bool shown() const { return shown_; }
    const std::optional<foundation::Dictionary>& fullAppList() const { return fullAppList_; }
    const std::shared_ptr<UITableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void recieveAppList(const foundation::Dictionary& appList) override;
    // The "New" button: pushes the app picker with this screen as its source.
    void createNew();
    // The picker's pick: adds a rule for the application to the file itself.
    void selectApp(const std::string& identifier) override;
    void updateItems();
    void writeToFile();
    void refreshTable();
    // Masks the view with its current bounds, the given corners rounded.
    static void addRoundedCorners(UIView& view, unsigned corners, CGSize radii);

    int numberOfSectionsInTableView(UITableView& tableView) override;
    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    bool canMoveRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;
    void moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& from, const NSIndexPath& to) override;
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) override { return false; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // The list shown in a section; empty for a section the table does not have.
    foundation::Array rulesIn(int section) const;
    // The "sectionID" of the rule at the row; none for a rule without one.
    std::optional<std::string> identifierAt(const NSIndexPath& indexPath) const;
    std::string appNameFor(const std::optional<std::string>& identifier) const;
    void showReminder();

    std::vector<std::string> sections_;
    std::vector<std::string> sectionTitles_;
    foundation::Dictionary data_;
    bool shown_ = false;
    std::optional<foundation::Dictionary> fullAppList_;
    std::shared_ptr<UITableView> tableView_;
};
