/*
 * Runs a screen's life: it loads the view on demand, links child and presented controllers, and
 * steps through the appearance states. Children and the presented controller are owned, while
 * their links back are raw pointers, so both sides are updated together. Appearance changes come
 * as a begin and an end call, passed on to appearanceChildren(); presenting and dismissing change
 * the view tree between the two.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>

namespace {
UITraitCollection keyWindowTraits() {
    auto keyWindow = UIApplication::sharedApplication().keyWindow();
    return keyWindow ? keyWindow->windowTraitCollection() : UITraitCollection();
}
} // namespace

UIViewController::UIViewController()
    : navigationItem_(std::make_unique<UINavigationItem>()), traitsSeen_(keyWindowTraits()) {}

UIViewController::~UIViewController() {
    for (const auto& child : children_) {
        child->parent_ = nullptr;
    }
    if (presented_) {
        presented_->presenting_ = nullptr;
    }
    // The view may have been given to another controller since, whose back pointer must stay.
    if (view_ && view_->viewController_ == this) {
        view_->viewController_ = nullptr;
    }
}

// If a loadView override sets no view, the base version supplies a plain one. viewDidLoad runs
// with view_ already set, so calling view() inside it does not load again.
std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) {
            UIViewController::loadView();
        }
        viewDidLoad();
    }
    return view_;
}

// After setting null, the next view() call loads afresh and runs viewDidLoad again.
void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_ && view_->viewController_ == this) {
        view_->viewController_ = nullptr;
    }
    view_ = std::move(view);
    if (view_) {
        view_->viewController_ = this;
    }
    uikit::noteVisibleChange();
}

void UIViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(std::move(view));
}

void UIViewController::viewWillAppear(bool) {}
void UIViewController::viewDidAppear(bool) {}
void UIViewController::viewWillDisappear(bool) {}
void UIViewController::viewDidDisappear(bool) {}

bool UIViewController::isAppearing() const {
    return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
}

void UIViewController::setTitle(std::optional<std::string> title) {
    uikit::setVisibleValue(title_, title);
    navigationItem().setTitle(std::move(title));
}

UINavigationItem& UIViewController::navigationItem() {
    return *navigationItem_;
}

void UIViewController::addChildViewController(std::shared_ptr<UIViewController> child) {
    if (!child || child->parent_ == this || child.get() == this) {
        return;
    }
    // Leaves any former parent first, so a controller is listed under one parent only. No
    // appearance callbacks are sent from here.
    child->removeFromParentViewController();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void UIViewController::removeFromParentViewController() {
    if (parent_ == nullptr) {
        return;
    }
    // The parent's list may hold the last reference; without this one, the write to parent_ below
    // could touch a destroyed object.
    auto self = weak_from_this().lock();
    std::erase_if(parent_->children_, [this](const auto& child) { return child.get() == this; });
    parent_ = nullptr;
}

// Finds the nearest navigation controller above this one, not itself. The search follows parents
// only, so it does not cross from a presented screen to its presenter.
UINavigationController* UIViewController::navigationController() const {
    for (UIViewController* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
        if (auto* navigation = dynamic_cast<UINavigationController*>(ancestor)) {
            return navigation;
        }
    }
    return nullptr;
}

// Presentations belong to the topmost ancestor: when a child of a navigation controller presents,
// the link is stored on that container or its own topmost parent.
UIViewController* UIViewController::presentationHost() {
    UIViewController* host = this;
    while (host->parent_ != nullptr) {
        host = host->parent_;
    }
    return host;
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                                             std::function<void()> completion) {
    UIViewController* host = presentationHost();
    // UIKit refuses (with a warning) to present what is shown already, or while the
    // presentation context shows something else.
    if (!controller || controller->presenting_ != nullptr || controller->parent_ != nullptr ||
        host->presented_ || controller.get() == host) {
        return;
    }
    host->presented_ = controller;
    controller->presenting_ = host;
    // If the host is not on show, the new screen is linked but gets no appearance calls here.
    const bool visible = host->isAppearing();
    if (visible) {
        // Begins before the view joins the window, so viewWillAppear sees a loaded view that this
        // presentation has not yet placed.
        controller->beginAppearanceTransition(true, animated);
    }
    if (UIWindow* window = host->window()) {
        window->addSubview(controller->view());
        controller->view()->setFrame(window->bounds());
    }
    if (visible) {
        controller->endAppearanceTransition();
    }
    uikit::noteVisibleChange();
    if (completion) {
        completion();
    }
}

// Closes what the host shows, or else the host itself. With A showing B and B showing C, a call on
// B closes only C; a second call on B closes B. The completion runs even when there was nothing to
// close.
void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    auto self = weak_from_this().lock();
    UIViewController* host = presentationHost();
    if (host->presented_) {
        host->dismissPresented(animated);
    } else if (host->presenting_ != nullptr) {
        host->presenting_->dismissPresented(animated);
    }
    if (completion) {
        completion();
    }
}

void UIViewController::dismissPresented(bool animated) {
    // This copy keeps the screen alive after presented_ is reset below.
    auto presented = presented_;
    if (!presented) {
        return;
    }
    // Closes the deepest screen first: if A shows B and B shows C, dismissing B takes C down
    // before it.
    presented->dismissPresented(animated);
    const bool visible = presented->isAppearing();
    if (visible) {
        presented->beginAppearanceTransition(false, animated);
    }
    // Reads view_ directly so that closing a screen never loads its view. Editing is ended here
    // too because a screen that is not on show skips the begin call above.
    if (presented->view_) {
        presented->view_->endEditing();
        presented->view_->removeFromSuperview();
    }
    if (visible) {
        presented->endAppearanceTransition();
    }
    // The links last until the disappearance callbacks are done, so they can still reach the
    // presenter; a new presentation requested from the host during them is refused.
    presented_.reset();
    presented->presenting_ = nullptr;
    uikit::noteVisibleChange();
}

void UIViewController::setNeedsStatusBarAppearanceUpdate() {
    uikit::noteVisibleChange();
}

UIWindow* UIViewController::window() const {
    return view_ ? view_->window() : nullptr;
}

UITraitCollection UIViewController::traitCollection() const {
    if (const UIWindow* window = this->window()) {
        return window->windowTraitCollection();
    }
    return keyWindowTraits();
}

void UIViewController::traitCollectionDidChange(const UITraitCollection&) {}

void UIViewController::deliverOwnTraitChange() {
    const UITraitCollection current = traitCollection();
    if (!(current == traitsSeen_)) {
        const UITraitCollection previous = traitsSeen_;
        // Stored before the callback so that a nested delivery finds nothing new to report.
        traitsSeen_ = current;
        traitCollectionDidChange(previous);
    }
}

void UIViewController::deliverTraitChanges() {
    auto self = weak_from_this().lock();
    deliverOwnTraitChange();
    for (const auto& child : appearanceChildren()) {
        child->deliverTraitChanges();
    }
    // A presented screen is not a child, so it needs its own step. The local copy keeps it alive
    // if a callback dismisses it.
    if (auto presented = presented_) {
        presented->deliverTraitChanges();
    }
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto self = weak_from_this().lock();
    if (isAppearing) {
        if (this->isAppearing()) {
            return;
        }
        // Set before loading the view, so a nested begin call from viewDidLoad returns at once.
        // Trait changes are then delivered ahead of viewWillAppear.
        appearance_ = Appearance::Appearing;
        view();
        deliverOwnTraitChange();
        viewWillAppear(animated);
    } else {
        // Screens that are not on show get no disappearance calls. One still appearing may turn
        // back, and then gets viewWillDisappear without ever getting viewDidAppear.
        if (appearance_ != Appearance::Appeared && appearance_ != Appearance::Appearing) {
            return;
        }
        appearance_ = Appearance::Disappearing;
        // A screen that goes ends the editing in its view, so a field hands over its text
        // before the screen stores what it shows.
        if (view_) {
            view_->endEditing();
        }
        viewWillDisappear(animated);
    }
    // Kept for endAppearanceTransition, which takes no argument but passes the flag to its
    // callbacks.
    transitionAnimated_ = animated;
    for (const auto& child : appearanceChildren()) {
        child->beginAppearanceTransition(isAppearing, animated);
    }
}

// Completes whichever transition is under way. The state moves on before the callback, so a
// repeated end call, or one without a begin, returns without reaching the children.
void UIViewController::endAppearanceTransition() {
    auto self = weak_from_this().lock();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    for (const auto& child : appearanceChildren()) {
        child->endAppearanceTransition();
    }
}
