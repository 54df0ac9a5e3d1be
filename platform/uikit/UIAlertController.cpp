/*
 * Gathers an alert's message, actions and text fields, and turns the user's choice into a
 * dismissal followed by a handler. A choice by title and Return in a field both end in
 * userChooseAction(index), which holds the one check that the action exists and is enabled. The
 * alert must be owned by a shared_ptr for Return to work, because its fields reach it through
 * weak_from_this().
 */
#include "platform/uikit/UIAlertController.h"

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>
#include <iterator>

UIAlertController::UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                                     UIAlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
}

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(
    std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
}

void UIAlertController::setMessage(std::optional<std::string> message) {
    uikit::setVisibleValue(message_, std::move(message));
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
    if (action) {
        actions_.push_back(std::move(action));
        uikit::noteVisibleChange();
    }
}

void UIAlertController::setPreferredAction(std::shared_ptr<UIAlertAction> action) {
    uikit::setVisibleValue(preferredAction_, std::move(action));
}

void UIAlertController::addTextFieldWithConfigurationHandler(
    const std::function<void(UITextField&)>& configure) {
    if (style_ != UIAlertControllerStyle::Alert) {
        return;
    }
    auto field = std::make_shared<UITextField>();
    // The handler sees the field before it is in the view or in textFields_.
    if (configure) {
        configure(*field);
    }
    // Return in a field confirms the alert, as the keyboard's Done does.
    field->addAction(UIControlEventEditingDidEndOnExit, [alert = weak_from_this()](UIControl&) {
        // The alert holds the field, so a shared pointer in this closure would form a cycle and
        // neither would be freed.
        if (auto shown = std::static_pointer_cast<UIAlertController>(alert.lock())) {
            shown->chooseReturnAction();
        }
    });
    view()->addSubview(field);
    textFields_.push_back(std::move(field));
}

void UIAlertController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    if (!textFields_.empty()) {
        textFields_.front()->becomeFirstResponder();
    }
}

bool UIAlertController::userChooseAction(std::size_t index) {
    if (index >= actions_.size() || !actions_[index]->isEnabled()) {
        return false;
    }
    auto self = weak_from_this().lock();
    auto action = actions_[index];
    // The closure shares ownership of the action, so the handler can still run if the alert has
    // let go of it by the time the dismissal completes.
    dismissViewControllerAnimated(true, [action] { action->runHandler(); });
    return true;
}

void UIAlertController::chooseReturnAction() {
    std::shared_ptr<UIAlertAction> chosen = preferredAction_;
    if (!chosen) {
        // With Cancel and Save, Save is the only other action and Return chooses it. With Cancel,
        // Save and Delete there are two others, so nothing is chosen.
        std::vector<std::shared_ptr<UIAlertAction>> others;
        std::ranges::copy_if(actions_, std::back_inserter(others), [](const auto& action) {
            return action->style() != UIAlertActionStyle::Cancel;
        });
        chosen = others.size() == 1 ? others.front() : nullptr;
    }
    // A preferred action that was never added is not found here, and Return then does nothing; the
    // search for a single other action is not tried.
    if (const auto found = std::ranges::find(actions_, chosen); chosen && found != actions_.end()) {
        userChooseAction(static_cast<std::size_t>(found - actions_.begin()));
    }
}

// When titles repeat, the first match decides: if it is disabled the result is false, even with an
// enabled namesake after it.
bool UIAlertController::userChooseAction(const std::string& title) {
    const auto found =
        std::ranges::find_if(actions_, [&](const auto& action) { return action->title() == title; });
    return found != actions_.end() && userChooseAction(static_cast<std::size_t>(found - actions_.begin()));
}
