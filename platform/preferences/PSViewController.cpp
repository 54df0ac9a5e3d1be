/*
 * Moves between settings screens through the navigation controller that holds them, linking each
 * pushed settings screen back to the one that pushed it.
 */
#include "platform/preferences/PSViewController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UINavigationController.h"

namespace {
const runtime::ClassRegistration<PSViewController> registration{"PSViewController", ""};
} // namespace

const PSSpecifierList& PSViewController::specifiers() {
    // Static, since the caller gets a reference that must outlive the call.
    static const PSSpecifierList none;
    return none;
}

void PSViewController::pushController(const std::shared_ptr<UIViewController>& controller) {
    UINavigationController* navigation = navigationController();
    if (!controller || !navigation) {
        return;
    }
    // The parent is set before the push, so the new screen can already reach it while being shown.
    if (auto screen = std::dynamic_pointer_cast<PSViewController>(controller)) {
        screen->setParentController(weakSelf());
    }
    navigation->pushViewController(controller, true);
}

void PSViewController::dismissAnimated(bool animated) {
    UINavigationController* navigation = navigationController();
    // Without this check, a covered screen would pop the one above it.
    if (navigation && navigation->topViewController().get() == this) {
        navigation->popViewControllerAnimated(animated);
    }
}

std::weak_ptr<PSViewController> PSViewController::weakSelf() {
    return std::static_pointer_cast<PSViewController>(weak_from_this().lock());
}
