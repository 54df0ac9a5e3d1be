/*
 * Switches a search on and off, telling the delegate before and after the change. The controller
 * shares ownership of its bar, while the bar holds a raw pointer back that lives from constructor
 * to destructor.
 */
#include "platform/uikit/UISearchController.h"

#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchControllerDelegate.h"
#include "platform/uikit/VisibleChange.h"

UISearchController::UISearchController(std::shared_ptr<UIViewController> searchResultsController)
    : searchBar_(std::make_shared<UISearchBar>()), resultsController_(std::move(searchResultsController)) {
    searchBar_->searchController_ = this;
}

UISearchController::~UISearchController() {
    // Others may keep the bar alive longer than the controller, so its pointer back must not
    // remain.
    searchBar_->searchController_ = nullptr;
}

void UISearchController::setObscuresBackgroundDuringPresentation(bool obscures) {
    uikit::setVisibleValue(obscuresBackground_, obscures);
}

void UISearchController::setActive(bool active) {
    if (active == active_) {
        return;
    }
    if (delegate_ != nullptr) {
        active ? delegate_->willPresentSearchController(*this)
               : delegate_->willDismissSearchController(*this);
    }
    // Set before the bar resigns focus, so a nested setActive(false) from a callback returns at
    // the first check.
    active_ = active;
    if (!active) {
        searchBar_->resignFirstResponder();
        searchBar_->setText({});
        searchBar_->setShowsCancelButton(false);
    }
    uikit::noteVisibleChange();
    if (delegate_ != nullptr) {
        active ? delegate_->didPresentSearchController(*this) : delegate_->didDismissSearchController(*this);
    }
}
