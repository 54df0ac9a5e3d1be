#include "prefs/framework/UINavigationControllerStatusBar.h"

#include "platform/uikit/UINavigationController.h"

namespace {

// Installs the answer when the bundle loads and takes it back when the bundle goes, so
// no navigation controller ever calls into an unloaded module.
struct Installation {
    Installation() {
        UINavigationController::setStatusBarStyleProvider(
            &UINavigationControllerStatusBar::preferredStatusBarStyle);
    }
    ~Installation() { UINavigationController::setStatusBarStyleProvider({}); }
};
const Installation installation;

} // namespace

UIStatusBarStyle
UINavigationControllerStatusBar::preferredStatusBarStyle(const UINavigationController& controller) {
    const auto& children = controller.childViewControllers();
    if (children.size() < 2)
        return UIStatusBarStyle::Default;
    const auto& grandchildren = children.back()->childViewControllers();
    return grandchildren.empty() ? UIStatusBarStyle::Default
                                 : grandchildren.back()->preferredStatusBarStyle();
}
