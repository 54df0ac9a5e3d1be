#pragma once

// A search field with an optional cancel button. Taking the focus begins editing and
// giving it up ends it; the delegate hears of both. A bar owned by a search controller
// activates it when editing begins and deactivates it when cancel is tapped.

#include "platform/uikit/UIView.h"

#include <string>

class UISearchBarDelegate;
class UISearchController;

class UISearchBar : public UIView {
public:
    UISearchBar();

    const std::string& text() const { return text_; }
    // Programmatic: the delegate is not told.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    UISearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UISearchBarDelegate* delegate) { delegate_ = delegate; }

    bool canBecomeFirstResponder() const override { return true; }

    // Input, as a person would use the bar.
    void userBeginEditing();
    void userSetText(std::string text);
    void userEndEditing();
    void userTapCancel();
    void userTapSearch();

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    friend class UISearchController;

    std::string text_;
    std::string placeholder_;
    bool showsCancelButton_ = false;
    UISearchBarDelegate* delegate_ = nullptr;
    UISearchController* searchController_ = nullptr;
};
