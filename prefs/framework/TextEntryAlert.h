#pragma once

// The text-entry dialog of the rule and keyword editors: an alert titled with the label
// of a key, the empty string as message, one text field holding the given text (it takes
// the keyboard focus when the alert appears), then a destructive-style confirm action
// titled with the label of confirmKey and a cancel-style "Cancel" that does nothing.
// Confirming hands the field's text to the callback exactly as typed: nothing is trimmed
// and an empty field gives the empty string. The caller presents the alert animated.
//
// A text the preference files cannot store as XML (a control character other than tab,
// line feed and carriage return, U+FFFE, U+FFFF, broken UTF-8) is refused: the callback
// is not called, and the same dialog comes back on the presenter with the text as typed
// and a message that says why, so nothing changes until the user fixes or cancels it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class UIAlertController;
class UIViewController;

namespace textentryalert {

using OnConfirm = std::function<void(const std::string& text)>;

inline constexpr std::string_view refusalKey = "This text holds a character that cannot be saved.";

std::shared_ptr<UIAlertController> make(std::weak_ptr<UIViewController> presenter, std::string_view titleKey,
                                        std::string text, std::string_view confirmKey, OnConfirm onConfirm);

} // namespace textentryalert
