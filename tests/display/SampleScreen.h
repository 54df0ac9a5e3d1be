#pragma once

// A small settings-like screen for the display's tests and benchmark: a navigation
// controller over a grouped table whose rows are titles with details, switches and
// a collapsed row, kept in a model the inputs change.

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace display::testing {

struct SampleRow {
    SampleRow(std::string title, std::string detail = {}, bool hasSwitch = false, bool on = false,
              double height = 44)
        : title(std::move(title)), detail(std::move(detail)), hasSwitch(hasSwitch), on(on), height(height) {}

    std::string title;
    std::string detail;
    bool hasSwitch;
    bool on;
    double height;
};

struct SampleSection {
    std::string title;
    std::vector<SampleRow> rows;
};

class SampleListController : public UIViewController,
                             public UITableViewDataSource,
                             public UITableViewDelegate {
public:
    std::vector<SampleSection> sections;
    std::vector<NSIndexPath> selections;
    int tapsOnEdit = 0;

    explicit SampleListController(std::vector<SampleSection> content) : sections(std::move(content)) {
        setTitle("Sample");
        navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
            "Edit", UIBarButtonItemStyle::Plain, [this](UIBarButtonItem&) { ++tapsOnEdit; }));
    }

    std::shared_ptr<UITableView> table() { return std::static_pointer_cast<UITableView>(view()); }

    void loadView() override {
        auto table =
            std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStyle::Grouped);
        table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        table->setDataSource(this);
        table->setDelegate(this);
        setView(table);
    }

    int numberOfSectionsInTableView(UITableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(UITableView&, int section) override {
        return static_cast<int>(sections[section].rows.size());
    }
    std::optional<std::string> titleForHeaderInSection(UITableView&, int section) override {
        return sections[section].title;
    }
    double heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        return row(indexPath).height;
    }
    bool canMoveRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    void moveRowAtIndexPath(UITableView&, const NSIndexPath& from, const NSIndexPath& to) override {
        SampleRow moved = row(from);
        sections[from.section].rows.erase(sections[from.section].rows.begin() + from.row);
        sections[to.section].rows.insert(sections[to.section].rows.begin() + to.row, moved);
    }
    void commitEditingStyle(UITableView& table, UITableViewCellEditingStyle,
                            const NSIndexPath& indexPath) override {
        sections[indexPath.section].rows.erase(sections[indexPath.section].rows.begin() + indexPath.row);
        table.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimation::Middle);
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        selections.push_back(indexPath);
    }

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table,
                                                           const NSIndexPath& indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "Cell");
        }
        const SampleRow& content = row(indexPath);
        cell->textLabel()->setText(content.title);
        cell->detailTextLabel()->setText(content.detail);
        cell->setClipsToBounds(content.height < 1);
        cell->setAccessoryView(nullptr);
        if (content.hasSwitch) {
            auto control = std::make_shared<UISwitch>();
            control->setOn(content.on);
            control->addAction(UIControlEventValueChanged, [this, indexPath](UIControl& sender) {
                row(indexPath).on = static_cast<UISwitch&>(sender).isOn();
            });
            cell->setAccessoryView(control);
        }
        return cell;
    }

    SampleRow& row(const NSIndexPath& indexPath) { return sections[indexPath.section].rows[indexPath.row]; }
};

inline std::vector<SampleSection> settingsSections() {
    return {
        {"General",
         {{"Enabled", "", true, true},
          {"Sounds", "On"},
          {"Hidden detail", "", false, false, 0.01},
          {"Banner style", "Persistent"}}},
        {"Maintenance", {{"Respring"}, {"Clear notifications"}}},
    };
}

inline std::vector<SampleSection> manyRows(int count) {
    std::vector<SampleRow> rows;
    rows.reserve(count);
    for (int index = 0; index < count; ++index) {
        rows.push_back({"App " + std::to_string(index), "com.example.app" + std::to_string(index)});
    }
    return {{"Applications", std::move(rows)}};
}

// The key window with a navigation controller whose root is the list.
struct SampleScreen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<SampleListController> list;

    explicit SampleScreen(std::vector<SampleSection> sections = settingsSections()) {
        UIScreen::mainScreen().setBounds({0, 0, 390, 844});
        window = std::make_shared<UIWindow>();
        list = std::make_shared<SampleListController>(std::move(sections));
        navigation = std::make_shared<UINavigationController>(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        list->table()->layoutIfNeeded();
    }

    // An alert with a text field and two actions, as the rule screens ask for a name.
    std::shared_ptr<UIAlertController> presentTextAlert(std::string* chosen) {
        auto alert = UIAlertController::alertControllerWithTitle("New keyword", "Enter a keyword",
                                                                 UIAlertControllerStyle::Alert);
        alert->addTextFieldWithConfigurationHandler(
            [](UITextField& field) { field.setPlaceholder("Keyword"); });
        alert->addAction(
            UIAlertAction::actionWithTitle("Add", UIAlertActionStyle::Destructive,
                                           [chosen](UIAlertAction& action) { *chosen = action.title(); }));
        alert->addAction(
            UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel,
                                           [chosen](UIAlertAction& action) { *chosen = action.title(); }));
        list->presentViewController(alert, true);
        return alert;
    }
};

} // namespace display::testing
