#pragma once

// The text-entry dialog of the rule and keyword editors: an alert titled with the label
// of a key, the empty string as message, one text field holding the given text (it takes
// the keyboard focus when the alert appears), then a destructive-style confirm action
// titled with the label of confirmKey and a cancel-style "Cancel" that does nothing.
// Confirming hands the field's text to the callback exactly as typed: nothing is trimmed
// and an empty field gives the empty string. The caller presents the alert animated.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class UIAlertController;

class TextEntryAlert {
public:
    using OnConfirm = std::function<void(const std::string& text)>;

    static std::shared_ptr<UIAlertController> make(std::string_view titleKey, std::string text,
                                                   std::string_view confirmKey, OnConfirm onConfirm);
};
