#pragma once

// The search bar of a navigation item and whether a search is going on. Ending the
// search clears the bar's text and hides its cancel button, as UIKit does.

#include <memory>

class UISearchBar;
class UISearchControllerDelegate;
class UIViewController;

class UISearchController {
public:
    explicit UISearchController(std::shared_ptr<UIViewController> searchResultsController = nullptr);
    ~UISearchController();
    UISearchController(const UISearchController&) = delete;
    UISearchController& operator=(const UISearchController&) = delete;

    const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<UIViewController>& searchResultsController() const { return resultsController_; }
    UISearchControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UISearchControllerDelegate* delegate) { delegate_ = delegate; }
    bool obscuresBackgroundDuringPresentation() const { return obscuresBackground_; }
    void setObscuresBackgroundDuringPresentation(bool obscures);
    bool isActive() const { return active_; }
    void setActive(bool active);

private:
    std::shared_ptr<UISearchBar> searchBar_;
    std::shared_ptr<UIViewController> resultsController_;
    UISearchControllerDelegate* delegate_ = nullptr;
    bool obscuresBackground_ = true;
    bool active_ = false;
};
