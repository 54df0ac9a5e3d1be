#pragma once

// A centred modal dialog over the key window: a content view above a row of buttons.
// Touching a button calls the handler with the dialog and the button's index; the
// owner closes the dialog.

#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ModalDialogView : public UIView {
public:
    using ButtonHandler = std::function<void(ModalDialogView& dialog, int buttonIndex)>;

    ModalDialogView();

    const std::shared_ptr<UIView>& containerView() const { return containerView_; }
    void setContainerView(std::shared_ptr<UIView> view);
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    void setButtonTitles(std::vector<std::string> titles);
    void setOnButtonTouchUpInside(ButtonHandler handler) { handler_ = std::move(handler); }

    // Shows the dialog over the key window (held by the window until closed).
    void show();
    void close();
    bool isShown() const { return superview() != nullptr; }

    // Input: the user touches a button.
    void userTapButton(int index);

private:
    std::shared_ptr<UIView> containerView_;
    std::vector<std::string> buttonTitles_;
    ButtonHandler handler_;
};
