/*
 * Keeps the stack in the inherited child list, root first and top last, and shows the top
 * controller's view. Push, pop and replacement each note the old top, edit the list, then hand
 * both tops to showTopChange, which swaps the views and runs the appearance callbacks. The list
 * must be edited before that call, because layOutTopView reads the new top from it.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>

namespace {
// One provider serves all navigation controllers. The local static is built on first use, so it is
// ready whatever the order of static initialization.
UINavigationController::StatusBarStyleProvider& statusBarStyleProvider() {
    static UINavigationController::StatusBarStyleProvider provider;
    return provider;
}
} // namespace

UINavigationController::UINavigationController() : navigationBar_(std::make_shared<UINavigationBar>()) {}

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController)
    : UINavigationController() {
    addChildViewController(std::move(rootViewController));
}

UINavigationController::~UINavigationController() = default;

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    const auto& stack = childViewControllers();
    return stack.empty() ? nullptr : stack.back();
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated) {
    // A null controller, one that already has a parent or one being presented is ignored, so a
    // push never takes a controller out of another container.
    if (!controller || controller->parentViewController() != nullptr ||
        controller->presentingViewController()) {
        return;
    }
    auto oldTop = topViewController();
    addChildViewController(controller);
    showTopChange(oldTop, controller, animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    auto& stack = mutableChildren();
    // The root cannot be popped: with one controller or none, the stack stays as it is.
    if (stack.size() < 2) {
        return nullptr;
    }
    auto popped = stack.back();
    stack.pop_back();
    // The popped controller keeps its navigation controller until it has disappeared.
    showTopChange(popped, topViewController(), animated);
    setParent(*popped, nullptr);
    return popped;
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                bool animated) {
    auto oldTop = topViewController();
    auto& stack = mutableChildren();
    std::vector<std::shared_ptr<UIViewController>> removed;
    // Works out who leaves while the old stack still exists. Going from [A, B, C] to [A, D], B and
    // C are removed and D is adopted; C and D are the two tops. The new entries must not be null,
    // since each is dereferenced below.
    for (const auto& old : stack) {
        if (std::ranges::find(controllers, old) == controllers.end()) {
            removed.push_back(old);
        }
    }
    for (const auto& controller : controllers) {
        if (controller->parentViewController() != this) {
            controller->removeFromParentViewController();
            setParent(*controller, this);
        }
    }
    stack = std::move(controllers);
    showTopChange(oldTop, topViewController(), animated);
    // Parents are cleared after the transition, as in a pop. The check leaves alone a controller
    // whose parent changed during the callbacks.
    for (const auto& old : removed) {
        if (old->parentViewController() == this) {
            setParent(*old, nullptr);
        }
    }
}

void UINavigationController::showTopChange(const std::shared_ptr<UIViewController>& from,
                                           const std::shared_ptr<UIViewController>& to, bool animated) {
    // A change below an unchanged top has no view to swap and no callbacks to run.
    if (from == to) {
        return;
    }
    // Read once, so that the begin and end calls stay paired even if a callback changes the state.
    const bool visible = isAppearing();
    if (visible && to) {
        to->view(); // UIKit loads the incoming view before any appearance callback
    }
    if (visible && from) {
        from->beginAppearanceTransition(false, animated);
    }
    if (visible && to) {
        to->beginAppearanceTransition(true, animated);
    }
    // Before the view is loaded there is nothing to swap; loadView lays out whichever controller
    // is on top by then.
    if (isViewLoaded()) {
        if (from && from->isViewLoaded()) {
            from->view()->removeFromSuperview();
        }
        layOutTopView();
    }
    if (visible && from) {
        from->endAppearanceTransition();
    }
    if (visible && to) {
        to->endAppearanceTransition();
    }
    uikit::noteVisibleChange();
}

void UINavigationController::layOutTopView() {
    if (auto top = topViewController()) {
        view()->addSubview(top->view());
        // The top view gets the full bounds, with no height taken off for the bar.
        top->view()->setFrame(view()->bounds());
    }
}

void UINavigationController::loadView() {
    UIViewController::loadView();
    // The bar takes the view's width but keeps its own height, 44 unless changed.
    navigationBar_->setFrame(CGRect(0, 0, view()->bounds().width(), navigationBar_->frame().height()));
    view()->addSubview(navigationBar_);
    layOutTopView();
}

// Names the top controller alone; those below it are left out.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::appearanceChildren() const {
    if (auto top = topViewController()) {
        return {top};
    }
    return {};
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    uikit::setVisibleValue(navigationBarHidden_, hidden);
}

void UINavigationController::setStatusBarStyleProvider(StatusBarStyleProvider provider) {
    statusBarStyleProvider() = std::move(provider);
}

UIStatusBarStyle UINavigationController::preferredStatusBarStyle() const {
    // An empty std::function tests false, which leads to the default style.
    if (const auto& provider = statusBarStyleProvider()) {
        return provider(*this);
    }
    return UIStatusBarStyle::Default;
}

// At the root this does nothing, as the pop refuses to remove the last controller.
void UINavigationController::userTapBack() {
    popViewControllerAnimated(true);
}
