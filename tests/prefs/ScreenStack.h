#pragma once

// The settings host as the rule and keyword screens meet it: a device with the bundle
// installed (for the labels), a window showing a navigation controller with a plain
// pane at its root, and the input a person gives. The app-list receiver is let go with
// the stack.

#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "prefs/applist/AppListReceiver.h"
#include "tests/prefs/TestDevice.h"
#include "tests/support/Plistlib.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace prefs::testsupport {

class ScreenStack {
public:
    // What a text-entry alert comes back with when its text cannot be stored.
    static constexpr const char* unstorableTextMessage =
        "The text holds a character that cannot be saved, such as a control character. Please remove it and "
        "try again.";

    ScreenStack() {
        device_.installBundle();
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
    }
    ~ScreenStack() { endAppListReceiving(); }

    const TestDevice& device() const { return device_; }
    std::shared_ptr<UIViewController> top() const { return navigation_->topViewController(); }

    // Opens a screen from the pane, as its link row does.
    void open(const std::shared_ptr<UIViewController>& screen) { pane_->pushController(screen); }
    void back() { navigation_->userTapBack(); }

    // SpringBoard's answer to the app-list request, delivered through the run loop.
    void answerAppList(const foundation::Dictionary& appList) {
        notify::DistributedNotificationCenter::defaultCenter().postNotification("lan.kavor.velmo.setapps",
                                                                                std::nullopt, appList, true);
        foundation::RunLoop::main().runUntilIdle();
    }

    // The alert or action sheet on screen, or null.
    std::shared_ptr<UIAlertController> alert() const {
        return std::dynamic_pointer_cast<UIAlertController>(navigation_->presentedViewController());
    }
    std::vector<std::string> actionTitles() const {
        std::vector<std::string> titles;
        for (const auto& action : alert()->actions())
            titles.push_back(action->title());
        return titles;
    }
    std::vector<UIAlertActionStyle> actionStyles() const {
        std::vector<UIAlertActionStyle> styles;
        for (const auto& action : alert()->actions())
            styles.push_back(action->style());
        return styles;
    }
    // Types into the alert's field and chooses the action titled so.
    void enterText(const std::string& text, const std::string& action) const {
        alert()->textFields().at(0)->userSetText(text);
        EXPECT_TRUE(alert()->userChooseAction(action));
    }

    // The title lines of a section's rows, as drawn.
    static std::vector<std::string> rowTitles(UITableView& table, int section = 0) {
        table.layoutIfNeeded();
        std::vector<std::string> titles;
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
            titles.push_back(cell(table, row, section)->textLabel()->text());
        return titles;
    }
    static std::shared_ptr<UITableViewCell> cell(UITableView& table, int row, int section = 0) {
        table.layoutIfNeeded();
        auto shown = table.cellForRowAtIndexPath({section, row});
        EXPECT_NE(shown, nullptr) << "row " << row << " is not visible";
        return shown;
    }

    foundation::PropertyListRead readFile(const std::string& devicePath) const {
        return foundation::PropertyListFile::read(devicePath);
    }
    void writeFile(const std::string& devicePath, const foundation::Dictionary& contents) const {
        EXPECT_TRUE(foundation::PropertyListFile::write(devicePath, contents).ok());
    }
    // The file as Python's plistlib reads it; fails the test when it cannot.
    nlohmann::json readWithPlistlib(const std::string& devicePath) const {
        std::optional<nlohmann::json> read = ::testsupport::readWithPlistlib(device_.hostPath(devicePath));
        EXPECT_TRUE(read) << "plistlib cannot read " << devicePath;
        return read.value_or(nlohmann::json());
    }
    std::size_t writesOf(const std::string& devicePath) const {
        std::size_t count = 0;
        for (const auto& event :
             foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindFileWritten))
            count += event.name == devicePath ? 1 : 0;
        return count;
    }

private:
    TestDevice device_;
    std::shared_ptr<PSViewController> pane_ = std::make_shared<PSViewController>();
    std::shared_ptr<UINavigationController> navigation_ = std::make_shared<UINavigationController>(pane_);
    std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>(CGRect(0, 0, 390, 844));
};

} // namespace prefs::testsupport
