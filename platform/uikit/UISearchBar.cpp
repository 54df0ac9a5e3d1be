/*
 * Turns user input into text changes and delegate calls, and keeps an attached search controller
 * in step. Editing follows focus: the responder hooks report its start and end, while the input
 * methods only ask for or give up the focus.
 */
#include "platform/uikit/UISearchBar.h"

#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/VisibleChange.h"

UISearchBar::UISearchBar() : UIView(CGRect(0, 0, 320, 56)) {}

void UISearchBar::setText(std::string text) {
    uikit::setVisibleValue(text_, std::move(text));
}
void UISearchBar::setPlaceholder(std::string placeholder) {
    uikit::setVisibleValue(placeholder_, std::move(placeholder));
}
void UISearchBar::setShowsCancelButton(bool shows, bool) {
    uikit::setVisibleValue(showsCancelButton_, shows);
}

void UISearchBar::userBeginEditing() {
    becomeFirstResponder();
}

void UISearchBar::userSetText(std::string text) {
    // Focus comes first, so the delegate hears that editing began before it hears of the new text.
    userBeginEditing();
    setText(std::move(text));
    if (delegate_ != nullptr) {
        delegate_->textDidChange(*this, text_);
    }
}

void UISearchBar::userEndEditing() {
    resignFirstResponder();
}

void UISearchBar::userTapCancel() {
    // Holds the bar until the method ends, in case the delegate drops its last other owner.
    auto self = weak_from_this().lock();
    if (delegate_ != nullptr) {
        delegate_->searchBarCancelButtonClicked(*this);
    }
    // Read after the delegate call on purpose: if the delegate destroys the controller, its
    // destructor has set this pointer to null.
    if (searchController_ != nullptr) {
        searchController_->setActive(false);
    }
}

void UISearchBar::userTapSearch() {
    if (delegate_ != nullptr) {
        delegate_->searchBarSearchButtonClicked(*this);
    }
}

void UISearchBar::didBecomeFirstResponder() {
    if (searchController_ != nullptr) {
        searchController_->setActive(true);
    }
    if (delegate_ != nullptr) {
        delegate_->searchBarTextDidBeginEditing(*this);
    }
}

void UISearchBar::didResignFirstResponder() {
    if (delegate_ != nullptr) {
        delegate_->searchBarTextDidEndEditing(*this);
    }
}
