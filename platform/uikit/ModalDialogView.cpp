/*
 * Keeps a dialog's content view, button titles and handler, with the dialog itself living as a
 * subview of the key window, so having a superview is what counts as shown. show() does nothing
 * without a key window or when no shared_ptr owns the dialog.
 */
#include "platform/uikit/ModalDialogView.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/VisibleChange.h"

ModalDialogView::ModalDialogView() {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

void ModalDialogView::setContainerView(std::shared_ptr<UIView> view) {
    if (containerView_) {
        containerView_->removeFromSuperview();
    }
    containerView_ = std::move(view);
    addSubview(containerView_);
}

void ModalDialogView::setButtonTitles(std::vector<std::string> titles) {
    uikit::setVisibleValue(buttonTitles_, std::move(titles));
}

void ModalDialogView::show() {
    auto window = UIApplication::sharedApplication().keyWindow();
    auto self = weak_from_this().lock();
    if (window && self) {
        setFrame(window->bounds());
        window->addSubview(std::move(self));
    }
}

void ModalDialogView::close() {
    removeFromSuperview();
}

void ModalDialogView::userTapButton(int index) {
    if (!isShown() || index < 0 || index >= static_cast<int>(buttonTitles_.size()) || !handler_) {
        return;
    }
    // self and the copied handler outlive the call, as the handler may close the dialog, dropping
    // its last reference, or set another handler.
    auto self = weak_from_this().lock();
    auto handler = handler_;
    handler(*this, index);
}
