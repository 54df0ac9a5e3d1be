#pragma once

// Shows a settings pane as the Settings app does, inside a navigation controller of the
// key window, and drives it as a person would: every row is shown with its section's
// header, and each row is tapped once, with whatever the tap opens closed again.

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <memory>

namespace fuzzing {

class PaneDriver {
public:
    // Rows past this many in a section are shown but not tapped, so one input stays fast.
    static constexpr int tappedRowsPerSection = 32;

    explicit PaneDriver(std::shared_ptr<UIViewController> pane)
        : navigation_(std::make_shared<UINavigationController>(pane)), window_(std::make_shared<UIWindow>()) {
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
    }

    void showAndTapEveryRow(UITableView& table) {
        for (int section = 0; section < table.numberOfSections(); ++section) {
            (void)table.headerViewForSection(section);
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
                (void)table.cellForRowAtIndexPath({section, row});
        }
        for (int section = 0; section < table.numberOfSections(); ++section) {
            const int rows = std::min(table.numberOfRowsInSection(section), tappedRowsPerSection);
            for (int row = 0; row < rows && row < table.numberOfRowsInSection(section); ++row) {
                table.userSelectRow({section, row});
                closeWhatOpened();
            }
        }
    }

private:
    void closeWhatOpened() {
        if (navigation_->presentedViewController())
            navigation_->dismissViewControllerAnimated(false);
        while (navigation_->viewControllers().size() > 1)
            navigation_->popViewControllerAnimated(false);
    }

    std::shared_ptr<UINavigationController> navigation_;
    std::shared_ptr<UIWindow> window_;
};

} // namespace fuzzing
