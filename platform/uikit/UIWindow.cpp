/*
 * Keeps three things in step: the root controller's appearance callbacks, its view's place in the
 * window, and the process-wide change counter. Setting a root and showing the window may happen in
 * either order, and the appearance transition runs from whichever call comes second. A replaced
 * root is taken down completely before the new one is stored and set up.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/VisibleChange.h"

UIWindow::UIWindow() : UIWindow(UIScreen::mainScreen().bounds()) {}

UIWindow::UIWindow(CGRect frame) : UIView(frame) {}

UIWindow::~UIWindow() = default;

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (root_ == controller) {
        return;
    }
    if (auto old = root_) {
        if (visible_) {
            old->beginAppearanceTransition(false, false);
        }
        // The check matters because view() would load the view just to remove it.
        if (old->isViewLoaded()) {
            old->view()->removeFromSuperview();
        }
        if (visible_) {
            old->endAppearanceTransition();
        }
    }
    root_ = std::move(controller);
    if (auto root = root_) {
        if (visible_) {
            root->beginAppearanceTransition(true, false);
        }
        addSubview(root->view());
        root->view()->setFrame(bounds());
        if (visible_) {
            root->endAppearanceTransition();
        }
    }
    uikit::noteVisibleChange();
}

void UIWindow::makeKeyAndVisible() {
    // Runs before the visible check, so a repeated call can make the window key again without a
    // second appearance transition.
    if (auto self = weak_from_this().lock()) {
        UIApplication::sharedApplication().makeKeyWindow(std::static_pointer_cast<UIWindow>(self));
    }
    if (visible_) {
        return;
    }
    visible_ = true;
    uikit::noteVisibleChange();
    if (auto root = root_) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

bool UIWindow::isKeyWindow() const {
    return UIApplication::sharedApplication().keyWindow().get() == this;
}

void UIWindow::setTraitCollection(UITraitCollection traits) {
    if (traits == traits_) {
        return;
    }
    // Stored before delivery, so a callback that reads windowTraitCollection() gets the new value.
    traits_ = traits;
    uikit::noteVisibleChange();
    if (auto root = root_) {
        root->deliverTraitChanges();
    }
    deliverTraitChanges();
}

void UIWindow::layoutSubviews() {
    // Walks a copy, so a subview list changed during setFrame cannot invalidate the loop.
    for (const auto& subview : std::vector(subviews())) {
        if (subview->viewController() != nullptr) {
            subview->setFrame(bounds());
        }
    }
}

std::uint64_t UIWindow::changeCount() {
    return uikit::visibleChangeCount();
}
