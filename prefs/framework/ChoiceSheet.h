#pragma once

// The choice menu of the rule editors: an action sheet titled with the label of a key,
// no message, one default-style action per stored value (titled with the value's label,
// in the given order) and a cancel-style "Cancel" last that does nothing. Choosing an
// action hands the plain value, never its label, to the callback. The caller presents
// the sheet animated.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIAlertController;

class ChoiceSheet {
public:
    using OnChoice = std::function<void(const std::string& value)>;

    static std::shared_ptr<UIAlertController> make(std::string_view titleKey,
                                                   const std::vector<std::string>& values, OnChoice onChoice);
};
