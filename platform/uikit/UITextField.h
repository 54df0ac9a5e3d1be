#pragma once

// A one-line text entry. Becoming first responder begins editing (an editing-did-begin
// event), giving it up ends it (editing-did-end); the Return key ends it too.

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"

#include <optional>
#include <string>

enum class UIKeyboardType : int {
    Default = 0,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    EmailAddress = 7
};

class UITextField : public UIControl {
public:
    UITextField();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    const std::optional<UIColor>& textColor() const { return textColor_; }
    void setTextColor(std::optional<UIColor> color);
    const UIFont& font() const { return font_; }
    void setFont(UIFont font);
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }

    // Input: the user types; the field takes the focus first if it has not, the text is
    // replaced and an editing-changed event follows.
    void userSetText(std::string text);
    // Input: the user leaves the field (a tap elsewhere).
    void userEndEditing();
    // Input: the Return key, which ends editing (an editing-did-end-on-exit event first).
    void userReturn();

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::string text_;
    std::string placeholder_;
    bool secure_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    std::optional<UIColor> textColor_;
    UIFont font_ = UIFont::systemFontOfSize(17);
};
