#pragma once

// An alert or an action sheet: a title, a message, text fields (alerts only) and
// actions. Choosing an action dismisses the alert and then runs the action's handler,
// as UIKit does. The first text field takes the focus when the alert appears.

#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIAlertAction;
class UITextField;

enum class UIAlertControllerStyle : int { ActionSheet = 0, Alert = 1 };

class UIAlertController : public UIViewController {
public:
    UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                      UIAlertControllerStyle style);
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                       std::optional<std::string> message,
                                                                       UIAlertControllerStyle style);

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    UIAlertControllerStyle preferredStyle() const { return style_; }
    void addAction(std::shared_ptr<UIAlertAction> action);
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    const std::shared_ptr<UIAlertAction>& preferredAction() const { return preferredAction_; }
    void setPreferredAction(std::shared_ptr<UIAlertAction> action);
    // Alerts only; action sheets have no text fields.
    void addTextFieldWithConfigurationHandler(const std::function<void(UITextField& field)>& configure = {});
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }

    void viewDidAppear(bool animated) override;

    // Input: the user chooses an action (by position or by title); false when there is
    // no such enabled action.
    bool userChooseAction(std::size_t index);
    bool userChooseAction(const std::string& title);

private:
    // Return in a text field: the preferred action, else the only one that is not Cancel.
    void chooseReturnAction();

    std::optional<std::string> message_;
    UIAlertControllerStyle style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::shared_ptr<UIAlertAction> preferredAction_;
    std::vector<std::shared_ptr<UITextField>> textFields_;
};
