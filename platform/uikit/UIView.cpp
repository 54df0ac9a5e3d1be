/*
 * Keeps the view tree, its geometry and the process's single first responder. A parent owns its
 * subviews while each child points back with a raw pointer, so adding, removing and destroying
 * must update both sides. Size and trait changes travel down the tree; tint, window and coordinate
 * lookups climb it.
 */
#include "platform/uikit/UIView.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>

using uikit::setVisibleValue;

namespace {
// Non-owning; the view's destructor clears it, so it does not outlast the view it points to.
UIView* firstResponder = nullptr;

UITraitCollection keyWindowTraits() {
    auto keyWindow = UIApplication::sharedApplication().keyWindow();
    return keyWindow ? keyWindow->windowTraitCollection() : UITraitCollection();
}
} // namespace

// Starting from the key window's traits means a view joining that window gets no change callback
// unless the traits changed in between.
UIView::UIView(CGRect frame) : frame_(frame), traitsSeen_(keyWindowTraits()) {}

// Subviews and recognizers may be held elsewhere and live on, so their back pointers are cleared.
// Focus held by this view is dropped without calling didResignFirstResponder.
UIView::~UIView() {
    for (const auto& subview : subviews_) {
        subview->superview_ = nullptr;
    }
    for (const auto& recognizer : recognizers_) {
        recognizer->view_ = nullptr;
    }
    if (firstResponder == this) {
        firstResponder = nullptr;
    }
}

void UIView::setFrame(CGRect frame) {
    const CGSize oldSize = frame_.size;
    setVisibleValue(frame_, frame);
    // A pure move skips resizing and layout. The new frame is stored beforehand because
    // resizeSubviews compares it with the old size.
    if (!(oldSize == frame.size)) {
        resizeSubviews(oldSize);
        layoutSubviews();
    }
}

// Adds the parent's size difference instead of scaling: when the parent goes from 320 to 375 wide,
// a flexible subview of 300 becomes 355. Sizes stop at 0.
void UIView::resizeSubviews(CGSize oldSize) {
    const double widthChange = frame_.size.width - oldSize.width;
    const double heightChange = frame_.size.height - oldSize.height;
    // Works on a copy, since setFrame can run a layoutSubviews override that changes subviews_.
    for (const auto& subview : std::vector(subviews_)) {
        CGRect frame = subview->frame();
        if (subview->autoresizingMask_ & UIViewAutoresizingFlexibleWidth) {
            frame.size.width = std::max(0.0, frame.size.width + widthChange);
        }
        if (subview->autoresizingMask_ & UIViewAutoresizingFlexibleHeight) {
            frame.size.height = std::max(0.0, frame.size.height + heightChange);
        }
        subview->setFrame(frame);
    }
}

void UIView::addSubview(std::shared_ptr<UIView> view) {
    if (!view || view.get() == this) {
        return;
    }
    // A view has one parent at a time. Adding it again to the same parent moves it to the end of
    // the list.
    if (view->superview_ != nullptr) {
        view->removeFromSuperview();
    }
    view->superview_ = this;
    subviews_.push_back(view);
    uikit::noteVisibleChange();
    view->didMoveToSuperview();
    // A view added to a tree outside any window is skipped here; it is reached when the top of
    // that tree joins a window, as delivery goes down through all subviews.
    if (window() != nullptr) {
        view->deliverTraitChanges();
    }
}

void UIView::removeFromSuperview() {
    UIView* parent = superview_;
    if (parent == nullptr) {
        return;
    }
    // Erasing the parent's entry may release the last owner, so this reference keeps the view
    // alive through didMoveToSuperview.
    auto self = weak_from_this().lock();
    std::erase_if(parent->subviews_, [this](const auto& subview) { return subview.get() == this; });
    superview_ = nullptr;
    uikit::noteVisibleChange();
    didMoveToSuperview();
}

UIWindow* UIView::window() const {
    const UIView* top = this;
    while (top->superview_ != nullptr) {
        top = top->superview_;
    }
    return dynamic_cast<UIWindow*>(const_cast<UIView*>(top));
}

namespace {

// Where a view's origin lies in the coordinates of the top of its superview chain.
CGPoint originInTop(const UIView& view) {
    CGPoint origin;
    // The loop stops before the top view, whose own origin is not counted. A view at (10, 20) in a
    // container at (0, 100) of the window gives (10, 120).
    for (const UIView* each = &view; each->superview() != nullptr; each = each->superview()) {
        origin.x += each->frame().origin.x;
        origin.y += each->frame().origin.y;
    }
    return origin;
}

} // namespace

// Goes through the coordinates of the top view, so the result is meaningful only when both views
// share the same top.
CGRect UIView::convertRect(CGRect rect, const UIView* view) const {
    const CGPoint from = originInTop(*this);
    const CGPoint to = view ? originInTop(*view) : CGPoint{};
    return {rect.origin.x + from.x - to.x, rect.origin.y + from.y - to.y, rect.size.width, rect.size.height};
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
    setVisibleValue(backgroundColor_, color);
}

UIColor UIView::tintColor() const {
    if (tintColor_) {
        return *tintColor_;
    }
    return superview_ ? superview_->tintColor() : UIColor::systemBlueColor();
}

void UIView::setTintColor(std::optional<UIColor> color) {
    setVisibleValue(tintColor_, color);
}
void UIView::setAlpha(double alpha) {
    setVisibleValue(alpha_, std::clamp(alpha, 0.0, 1.0));
}
void UIView::setHidden(bool hidden) {
    setVisibleValue(hidden_, hidden);
}
void UIView::setClipsToBounds(bool clips) {
    setVisibleValue(clipsToBounds_, clips);
}
void UIView::setContentMode(UIViewContentMode mode) {
    setVisibleValue(contentMode_, mode);
}
void UIView::setCornerRadius(double radius) {
    setVisibleValue(cornerRadius_, radius);
}
void UIView::setMaskPath(std::optional<UIBezierPath> path) {
    setVisibleValue(maskPath_, std::move(path));
}

UITraitCollection UIView::traitCollection() const {
    if (const UIWindow* window = this->window()) {
        return window->windowTraitCollection();
    }
    return keyWindowTraits();
}

void UIView::traitCollectionDidChange(const UITraitCollection&) {}

void UIView::deliverTraitChanges() {
    // A trait callback may remove this view from its parent; the reference keeps it valid for the
    // loop over its subviews.
    auto self = weak_from_this().lock();
    const UITraitCollection current = traitCollection();
    if (!(current == traitsSeen_)) {
        const UITraitCollection previous = traitsSeen_;
        // Recorded before the callback, so a nested delivery does not report the same change
        // twice.
        traitsSeen_ = current;
        traitCollectionDidChange(previous);
    }
    for (const auto& subview : std::vector(subviews_)) {
        subview->deliverTraitChanges();
    }
}

bool UIView::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) {
        return false;
    }
    if (firstResponder == this) {
        return true;
    }
    // The old holder gives up the focus first, so its end-of-editing hook runs before the new
    // holder's begin hook.
    if (firstResponder != nullptr && !firstResponder->resignFirstResponder()) {
        return false;
    }
    firstResponder = this;
    uikit::noteVisibleChange();
    didBecomeFirstResponder();
    return true;
}

bool UIView::resignFirstResponder() {
    if (firstResponder != this) {
        return true;
    }
    // Cleared before the hook runs: inside it isFirstResponder() is already false, and resigning
    // again does nothing.
    firstResponder = nullptr;
    uikit::noteVisibleChange();
    didResignFirstResponder();
    return true;
}

bool UIView::isFirstResponder() const {
    return firstResponder == this;
}

// Climbs from the first responder towards the top instead of searching this view's subtree; focus
// outside the subtree is left alone.
void UIView::endEditing() {
    for (const UIView* view = firstResponder; view != nullptr; view = view->superview_) {
        if (view == this) {
            firstResponder->resignFirstResponder();
            return;
        }
    }
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer) {
    if (!recognizer) {
        return;
    }
    recognizer->view_ = this;
    recognizers_.push_back(std::move(recognizer));
}

// The duration is ignored. Both callbacks run before the call returns, and completion is told it
// finished.
void UIView::animate(double, const std::function<void()>& animations,
                     const std::function<void(bool)>& completion) {
    if (animations) {
        animations();
    }
    if (completion) {
        completion(true);
    }
}

void UIView::animate(double duration, double, unsigned, const std::function<void()>& animations,
                     const std::function<void(bool)>& completion) {
    animate(duration, animations, completion);
}
