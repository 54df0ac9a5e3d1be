/*
 * Carries out one input by finding the element it means and calling that element's user-level
 * entry point. perform sends appearance, size and language straight to performChrome. Other inputs
 * must first match the screen on top, resolve to an element of the older description and pass the
 * checks for covering layers and changed rows; performOn then hands them to tap, set, type,
 * editRow or scroll. The helpers turn loose JSON values into numbers, flags, texts and index
 * paths, and give an empty result for a malformed one, which the caller reports as Invalid.
 * Nothing is remembered from one input to the next.
 */
#include "platform/display/ScreenInput.h"

#include "platform/display/ScreenDescription.h"
#include "platform/uikit/ModalDialogView.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>

using foundation::Error;
using foundation::Result;
using nlohmann::json;
using Action = display::InputCommand::Action;
using Kind = display::ScreenTarget::Kind;

namespace display {

namespace {

// The window sizes the chrome offers lie well inside this range.
constexpr double smallestSide = 100;
constexpr double largestSide = 5000;

// For an input that is wrong in itself, whatever state the element is in: a bad value, an unknown
// id, an action on the wrong kind.
Error invalid(std::string message) {
    return {Error::Kind::Invalid, std::move(message)};
}
// For a well-formed input that the screen does not accept as it is now: the element is disabled,
// covered, changed or gone.
Error refused(std::string message) {
    return {Error::Kind::Refused, std::move(message)};
}

// Null both when the view has gone and when it is of another class, so callers test one pointer
// for both. The result holds the view alive while the input runs.
template <typename View> std::shared_ptr<View> viewOf(const ScreenTarget& target) {
    return std::dynamic_pointer_cast<View>(target.view.lock());
}
template <typename Controller> std::shared_ptr<Controller> controllerOf(const ScreenTarget& target) {
    return std::dynamic_pointer_cast<Controller>(target.controller.lock());
}

// Takes a JSON number or a string that is a number from end to end: 12.5 and "12.5" both give
// 12.5, while "12px" and " 12" give nothing.
std::optional<double> numberValue(const json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars stops quietly at the first character it cannot use, so the end must be
        // checked too. It also reads "inf" and "nan", which the finite test turns away before they
        // reach a clamp.
        if (error == std::errc() && end == text.data() + text.size() && std::isfinite(number)) {
            return number;
        }
    }
    return std::nullopt;
}

// A whole number, so 2, 2.0 and "2" give 2 and 2.5 gives nothing. Negative numbers pass: callers
// check the range they need.
std::optional<int> indexValue(const json& value) {
    const auto number = numberValue(value);
    // The limit of a million keeps the cast below within int, where a larger double would be
    // undefined behaviour.
    if (!number || *number != std::floor(*number) || std::abs(*number) > 1e6) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// Besides true and false it takes the words on and off and the numbers 1 and 0, as numbers or as
// text. Any other number, such as 2, gives nothing rather than true.
std::optional<bool> booleanValue(const json& value) {
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text == "on" || text == "true" || text == "1") {
            return true;
        }
        if (text == "off" || text == "false" || text == "0") {
            return false;
        }
    }
    if (const auto index = indexValue(value); index && (*index == 0 || *index == 1)) {
        return *index == 1;
    }
    return std::nullopt;
}

// "S.R" or {"section": S, "row": R}.
std::optional<NSIndexPath> indexPathValue(const json& value) {
    // One bad part spoils the whole path. Unlike the text form, this one lets negative numbers
    // through.
    if (value.is_object() && value.contains("section") && value.contains("row")) {
        const auto section = indexValue(value["section"]);
        const auto row = indexValue(value["row"]);
        return section && row ? std::optional(NSIndexPath{*section, *row}) : std::nullopt;
    }
    if (value.is_string()) {
        // Six digits at most keep stoi from overflowing. The path has to be a string, because
        // "2.10" is section 2, row 10, while the JSON number 2.10 is the same as 2.1.
        static const std::regex pattern("([0-9]{1,6})\\.([0-9]{1,6})");
        std::smatch match;
        const auto& text = value.get_ref<const std::string&>();
        if (std::regex_match(text, match, pattern)) {
            return NSIndexPath{std::stoi(match[1]), std::stoi(match[2])};
        }
    }
    return std::nullopt;
}

// The kinds a visible text may name for this action. The order matters: findByLabel tries one kind
// after the other, so an earlier kind wins when two elements carry the same text.
std::vector<Kind> kindsNamedBy(Action action) {
    switch (action) {
    // With only switches listed, toggling "Sounds" finds the switch even when its row has the same
    // label; a tap on "Sounds" would find the row, which stands before Switch in the list at the
    // end.
    case Action::Toggle:
        return {Kind::Switch};
    case Action::Set:
        return {Kind::Switch, Kind::Slider, Kind::Segment, Kind::TextField, Kind::SearchBar};
    case Action::Type:
    case Action::Search:
        return {Kind::TextField, Kind::SearchBar};
    case Action::Move:
    case Action::Delete:
        return {Kind::Row};
    case Action::Alert:
        return {Kind::AlertAction};
    case Action::Scroll:
        return {Kind::Table};
    case Action::Back:
        return {Kind::Back};
    case Action::Press:
        return {Kind::Press};
    default:
        break;
    }
    // What covers the screen first, then the bar, then the content.
    return {Kind::AlertAction,  Kind::DialogButton, Kind::ShareSheet, Kind::DocumentPicker,
            Kind::SearchCancel, Kind::BarButton,    Kind::Back,       Kind::Button,
            Kind::Row,          Kind::Press,        Kind::Switch};
}

// The element an input means when it names none: the focused field, the back button,
// the search bar, the table, or the alert's action given by title or position.
std::optional<std::string> implicitTarget(const InputCommand& command, const ScreenTargets& targets) {
    switch (command.action) {
    // With no field in focus there is nothing to type into, and resolve reports that the input
    // names no element.
    case Action::Type:
        return targets.focus().empty() ? std::nullopt : std::optional(targets.focus());
    case Action::Back:
        return targets.firstOfKind(Kind::Back);
    case Action::Search:
        return targets.firstOfKind(Kind::SearchBar);
    case Action::Scroll:
        return targets.firstOfKind(Kind::Table);
    case Action::Alert:
        // A string is a title even when it is made of digits: "1" looks for an action called 1,
        // while the number 1 means the action at position 1.
        if (command.value.is_string()) {
            return targets.findByLabel(command.value.get_ref<const std::string&>(), {Kind::AlertAction});
        }
        if (const auto index = indexValue(command.value)) {
            // This must be spelled as the description spells its ids, kind and scope joined by
            // colons. A position that no action has yields an id that resolve does not find.
            return "alert:action:" + std::to_string(*index);
        }
        return std::nullopt;
    default:
        break;
    }
    return std::nullopt;
}

// The value is a position or a title. The position is tried first, so "2" means the segment at
// index 2 even where some segment is titled 2.
Result<void> chooseSegment(UISegmentedControl& control, const json& value) {
    std::optional<int> index = indexValue(value);
    if (!index && value.is_string()) {
        for (int segment = 0; segment < control.numberOfSegments(); ++segment) {
            if (control.titleForSegmentAtIndex(segment) == value.get_ref<const std::string&>()) {
                index = segment;
            }
        }
    }
    // indexValue lets negative and large numbers through, so the range is checked here before the
    // control sees the index.
    if (!index || *index < 0 || *index >= control.numberOfSegments()) {
        return invalid("no such segment");
    }
    control.userSelectSegment(*index);
    return {};
}

// A press on the view's long-press recogniser: the whole press when `phase` is null,
// else only the finger coming down ("began") or lifting ("ended").
Result<void> pressView(UIView& view, const json& phase) {
    // Only the first long-press recogniser takes the press; recognisers of other classes are
    // passed over.
    for (const auto& recognizer : view.gestureRecognizers()) {
        auto* press = dynamic_cast<UILongPressGestureRecognizer*>(recognizer.get());
        if (press == nullptr) {
            continue;
        }
        if (phase.is_null()) {
            press->userPress();
        } else if (phase == "began") {
            press->userBeginPress();
        } else if (phase == "ended") {
            press->userEndPress();
        } else {
            return invalid("a press is \"began\" or \"ended\"");
        }
        return {};
    }
    return refused("the element takes no presses");
}

// The field's whole text, and the end of its editing when the input says so: Return
// (an alert's field confirms the alert with it) or leaving the field. A search bar
// searches on Return and stays active when left.
Result<void> setText(UIView& view, std::string text, InputCommand::End end) {
    auto self = view.weak_from_this().lock();
    if (auto* field = dynamic_cast<UITextField*>(&view)) {
        // Checked before the text is set, so a refused input leaves the field as it was.
        if (!field->isEnabled()) {
            return refused("the field is disabled");
        }
        // The text goes in before Return or the end of editing, so whatever these set off finds
        // the new text in the field.
        field->userSetText(std::move(text));
        if (end == InputCommand::End::Return) {
            field->userReturn();
        } else if (end == InputCommand::End::Blur) {
            field->userEndEditing();
        }
        return {};
    }
    if (auto* search = dynamic_cast<UISearchBar*>(&view)) {
        // Typing may come as several inputs; a bar that is already active is not told again that
        // editing begins.
        if (!search->isFirstResponder()) {
            search->userBeginEditing();
        }
        search->userSetText(std::move(text));
        if (end == InputCommand::End::Return) {
            search->userTapSearch();
        }
        return {};
    }
    return invalid("the element takes no text");
}

// The pointer leads into the JSON value itself and is good only as long as the command is. Numbers
// are not converted: 5 is no text, "5" is.
const std::string* textValue(const json& value) {
    return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}

} // namespace

Result<void> ScreenInput::perform(const InputCommand& command, const ScreenDescription& madeOn,
                                  const ScreenDescription& current, const Environment& environment) {
    // These act on the device and not on an element, so they skip the checks below and work
    // whichever screen is on top.
    if (command.action == Action::Appearance || command.action == Action::Resize ||
        command.action == Action::Language) {
        return performChrome(command, environment);
    }
    // A second click on a row that pushed a screen, or a tap behind what has opened
    // since, was meant for a screen that is no longer there.
    if (madeOn.top() != current.top() || (command.top && *command.top != current.top())) {
        return refused("the screen the input was made on is no longer on top");
    }
    // The target points into madeOn, which must therefore stay alive and unchanged until performOn
    // returns.
    auto target = resolve(command, madeOn);
    if (!target) {
        return target.error();
    }
    const ScreenTarget& element = **target;
    // An explicit id can name an element of any layer. With an alert on layer 1 of the current
    // description, a button on layer 0 is refused here.
    if (element.layer < current.targets().topLayer()) {
        return refused("an alert, a sheet or a dialog covers the element");
    }
    // A row is known by its position, and positions shift: once row 0.3 is deleted, 0.3 is the row
    // that followed it. Equal versions mean the same description, so the cell needs no comparing.
    if (element.kind == Kind::Row && madeOn.version() != current.version()) {
        // The row may have moved since: it must still show the cell the input was made on.
        auto table = viewOf<UITableView>(element);
        if (!table || table->cellForRowAtIndexPath(element.indexPath) != element.cell.lock()) {
            return refused("the row has changed since");
        }
    }
    return performOn(command, element);
}

// An id goes before a text, and a text before the action's own default. A text that matches
// nothing is an error and does not fall back to the default, which would act on an element the
// input did not mean.
Result<const ScreenTarget*> ScreenInput::resolve(const InputCommand& command,
                                                 const ScreenDescription& madeOn) {
    const ScreenTargets& targets = madeOn.targets();
    std::optional<std::string> id = command.id;
    if (!id && command.text) {
        id = targets.findByLabel(*command.text, kindsNamedBy(command.action));
        if (!id) {
            return invalid("nothing called \"" + *command.text + "\" is on the screen");
        }
    }
    if (!id) {
        id = implicitTarget(command, targets);
    }
    if (!id) {
        return invalid("the input names no element");
    }
    const ScreenTarget* target = targets.find(*id);
    if (target == nullptr) {
        return invalid("unknown id \"" + *id + "\"");
    }
    return target;
}

Result<void> ScreenInput::performOn(const InputCommand& command, const ScreenTarget& target) {
    // Each kind fills only some of these pointers, and one that was never set counts as expired.
    // The element has gone only when all three are.
    if (target.view.expired() && target.controller.expired() && target.barItem.expired()) {
        return refused("the element has gone");
    }
    switch (command.action) {
    case Action::Tap:
    case Action::Back:
    case Action::Alert:
    case Action::Press:
        return tap(command, target);
    case Action::Toggle:
    case Action::Set:
        return set(command, target);
    case Action::Type:
    case Action::Search:
        return type(command, target);
    case Action::Move:
    case Action::Delete:
        return editRow(command, target);
    case Action::Scroll:
        return scroll(command, target);
    // The chrome's actions end here; perform has already sent them elsewhere.
    default:
        break;
    }
    return invalid("the action takes no element");
}

Result<void> ScreenInput::tap(const InputCommand& command, const ScreenTarget& target) {
    // An id may name any kind of element, so the three narrower actions check theirs here. A plain
    // tap passes all three tests and may also press the back button or choose an alert's action.
    if (command.action == Action::Back && target.kind != Kind::Back) {
        return invalid("\"back\" takes the back button");
    }
    if (command.action == Action::Press && target.kind != Kind::Press) {
        return invalid("\"press\" takes an element with a press recogniser");
    }
    if (command.action == Action::Alert && target.kind != Kind::AlertAction) {
        return invalid("\"alert\" takes an alert action");
    }
    // Every kind has its case and there is no default, so a compiler can point out a kind added
    // later. A case that breaks out found its object gone and ends in the refusal after the
    // switch.
    switch (target.kind) {
    case Kind::Row:
        if (auto table = viewOf<UITableView>(target); table && table->userSelectRow(target.indexPath)) {
            return {};
        }
        return refused("the row cannot be selected");
    case Kind::Switch:
        if (auto control = viewOf<UISwitch>(target); control && control->isEnabled()) {
            control->userSetOn(!control->isOn());
            return {};
        }
        return refused("the switch is disabled");
    case Kind::Segment:
        if (auto control = viewOf<UISegmentedControl>(target); control && control->isEnabled()) {
            // A tap has no position within the control, so the value must say which segment;
            // without one the input is invalid.
            return chooseSegment(*control, command.value);
        }
        return refused("the control is disabled");
    case Kind::Button:
        if (auto button = viewOf<UIButton>(target); button && button->isEnabled()) {
            button->userTap();
            return {};
        }
        return refused("the button is disabled");
    case Kind::Press:
        if (auto view = target.view.lock()) {
            // Only the press action can split a press in two. A plain tap passes null, which
            // pressView takes as a whole press, and any value sent with it is ignored.
            return pressView(*view, command.action == Action::Press ? command.value : json());
        }
        break;
    case Kind::TextField:
        // This moves the focus and leaves the text alone; a later input that types without naming
        // an element can then go to the focused field.
        if (auto field = viewOf<UITextField>(target); field && field->becomeFirstResponder()) {
            return {};
        }
        return refused("the field cannot take the focus");
    case Kind::SearchBar:
        if (auto search = viewOf<UISearchBar>(target)) {
            search->userBeginEditing();
            return {};
        }
        break;
    case Kind::SearchCancel:
        if (auto search = viewOf<UISearchBar>(target)) {
            search->userTapCancel();
            return {};
        }
        break;
    case Kind::BarButton:
        if (auto item = target.barItem.lock(); item && item->isEnabled()) {
            item->userTap();
            return {};
        }
        return refused("the button is disabled");
    case Kind::Back:
        if (auto navigation = controllerOf<UINavigationController>(target)) {
            navigation->userTapBack();
            return {};
        }
        break;
    case Kind::AlertAction:
        if (auto alert = controllerOf<UIAlertController>(target);
            alert && alert->userChooseAction(target.index)) {
            return {};
        }
        return refused("the action is disabled");
    case Kind::DialogButton:
        if (auto dialog = viewOf<ModalDialogView>(target)) {
            dialog->userTapButton(static_cast<int>(target.index));
            return {};
        }
        break;
    // The sheet and the picker are single elements to an input: tapping one dismisses it, and
    // nothing inside can be chosen.
    case Kind::ShareSheet:
        if (auto share = controllerOf<UIActivityViewController>(target)) {
            share->userClose();
            return {};
        }
        break;
    case Kind::DocumentPicker:
        if (auto picker = controllerOf<UIDocumentPickerViewController>(target)) {
            picker->userCancel();
            return {};
        }
        break;
    case Kind::Slider:
    case Kind::Table:
        return invalid("the element cannot be tapped");
    }
    return refused("the element has gone");
}

Result<void> ScreenInput::set(const InputCommand& command, const ScreenTarget& target) {
    if (command.action == Action::Toggle && target.kind != Kind::Switch) {
        return invalid("\"toggle\" takes a switch");
    }
    switch (target.kind) {
    case Kind::Switch: {
        auto control = viewOf<UISwitch>(target);
        if (!control || !control->isEnabled()) {
            return refused("the switch is disabled");
        }
        // Only a toggle may leave the value out, and it then inverts the switch. A set without a
        // value reaches booleanValue as null and is invalid.
        const auto on = command.value.is_null() && command.action == Action::Toggle
                            ? std::optional(!control->isOn())
                            : booleanValue(command.value);
        if (!on) {
            return invalid("a switch takes on or off");
        }
        // Setting a switch to the state it already has succeeds without a call, so repeating the
        // input does not flip it or act twice.
        if (*on != control->isOn()) {
            control->userSetOn(*on);
        }
        return {};
    }
    case Kind::Slider: {
        auto slider = viewOf<UISlider>(target);
        const auto number = numberValue(command.value);
        if (!number) {
            return invalid("a slider takes a number");
        }
        if (!slider || !slider->isEnabled()) {
            return refused("the slider is disabled");
        }
        // A number outside the slider's range goes to the nearest end: with a range of 0 to 1, 7
        // becomes 1. std::clamp needs the minimum to be no greater than the maximum.
        slider->userSetValue(std::clamp(*number, slider->minimumValue(), slider->maximumValue()));
        return {};
    }
    case Kind::Segment:
        if (auto control = viewOf<UISegmentedControl>(target); control && control->isEnabled()) {
            return chooseSegment(*control, command.value);
        }
        return refused("the control is disabled");
    case Kind::TextField:
    case Kind::SearchBar:
        if (const auto* text = textValue(command.value)) {
            auto view = target.view.lock();
            // Set replaces the whole text, where the type action adds to it.
            return view ? setText(*view, *text, command.end) : refused("the element has gone");
        }
        return invalid("a text field takes a text");
    default:
        break;
    }
    return invalid("the element has no value to set");
}

Result<void> ScreenInput::type(const InputCommand& command, const ScreenTarget& target) {
    const auto* text = textValue(command.value);
    if (text == nullptr) {
        return invalid("typing takes a text");
    }
    auto view = target.view.lock();
    if (!view) {
        return refused("the element has gone");
    }
    // A search replaces what the bar holds, so a second search does not run on from the first.
    if (command.action == Action::Search) {
        return setText(*view, *text, command.end);
    }
    // Typing adds to what the field holds, as keys do.
    if (auto* field = dynamic_cast<UITextField*>(view.get())) {
        // setText takes the whole text, so the old one is put in front: "ab" and a typed "c" give
        // "abc". An empty text adds nothing, but command.end still takes effect.
        return setText(*view, field->text() + *text, command.end);
    }
    if (auto* search = dynamic_cast<UISearchBar*>(view.get())) {
        return setText(*view, search->text() + *text, command.end);
    }
    return invalid("the element takes no text");
}

Result<void> ScreenInput::editRow(const InputCommand& command, const ScreenTarget& target) {
    auto table = target.kind == Kind::Row ? viewOf<UITableView>(target) : nullptr;
    if (!table) {
        return invalid("moving and deleting take a row");
    }
    // Deleting needs no value, so it is settled before a destination is asked for.
    if (command.action == Action::Delete) {
        return table->userDeleteRow(target.indexPath) ? Result<void>() : refused("the row cannot be deleted");
    }
    // Only the form is checked here, "0.3" being section 0, row 3. Whether the row may go there is
    // for the table to answer, and its no becomes a refusal.
    const auto destination = indexPathValue(command.value);
    if (!destination) {
        return invalid("a move takes the destination \"section.row\"");
    }
    return table->userMoveRow(target.indexPath, *destination) ? Result<void>()
                                                              : refused("the row cannot move there");
}

Result<void> ScreenInput::scroll(const InputCommand& command, const ScreenTarget& target) {
    auto table = target.kind == Kind::Table ? viewOf<UITableView>(target) : nullptr;
    if (!table) {
        return invalid("scrolling takes a table");
    }
    // Takes {"offset": 120} as well as a bare 120. An object without an offset is passed on whole
    // and fails as a number.
    const json& value = command.value.is_object() && command.value.contains("offset")
                            ? command.value["offset"]
                            : command.value;
    const auto offset = numberValue(value);
    if (!offset) {
        return invalid("scrolling takes an offset");
    }
    // Content of 900 in a table 600 high scrolls to 300 at most, so an offset of 500 becomes 300.
    // Content shorter than the table would give a negative limit; the zero keeps the clamp's
    // bounds in order.
    const double largest = std::max(0.0, table->contentSize().height - table->bounds().height());
    table->userScroll({0, std::clamp(*offset, 0.0, largest)});
    return {};
}

Result<void> ScreenInput::performChrome(const InputCommand& command, const Environment& environment) {
    const json& value = command.value;
    switch (command.action) {
    case Action::Appearance: {
        const auto* name = textValue(value);
        if (name == nullptr || (*name != "light" && *name != "dark")) {
            return invalid("appearance is light or dark");
        }
        environment.window.setTraitCollection(
            UITraitCollection(*name == "dark" ? UIUserInterfaceStyle::Dark : UIUserInterfaceStyle::Light));
        return {};
    }
    case Action::Resize: {
        const auto width =
            value.is_object() && value.contains("width") ? numberValue(value["width"]) : std::nullopt;
        const auto height =
            value.is_object() && value.contains("height") ? numberValue(value["height"]) : std::nullopt;
        // Both ends of the range are allowed. A side that is missing or not a number fails in the
        // same way as one out of range.
        const auto fits = [](std::optional<double> side) {
            return side && *side >= smallestSide && *side <= largestSide;
        };
        if (!fits(width) || !fits(height)) {
            return invalid("a size takes a width and a height in points");
        }
        // The value is known to be an object by now, since a width was found in it. Without an
        // idiom the device keeps its own; a bad one is turned away before anything has changed.
        if (value.contains("idiom")) {
            const auto* idiom = textValue(value["idiom"]);
            if (idiom == nullptr || (*idiom != "phone" && *idiom != "tablet")) {
                return invalid("the idiom is phone or tablet");
            }
            UIDevice::currentDevice().setUserInterfaceIdiom(*idiom == "tablet" ? UIUserInterfaceIdiom::Pad
                                                                               : UIUserInterfaceIdiom::Phone);
        }
        const CGRect bounds{0, 0, *width, *height};
        // The screen gets its size before the window does, so layout set off by the window's new
        // frame reads matching screen bounds.
        UIScreen::mainScreen().setBounds(bounds);
        environment.window.setFrame(bounds);
        return {};
    }
    case Action::Language: {
        // Two or three letters, then up to two parts of two to eight letters or digits: zh-Hant-TW
        // fits, en_US does not. This checks the form only, not that such a language exists.
        static const std::regex tag("[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8}){0,2}");
        const auto* language = textValue(value);
        if (language == nullptr || !std::regex_match(*language, tag)) {
            return invalid("a language is a tag such as en or zh-Hans");
        }
        // The function may be empty, and calling an empty std::function throws, so it is tested
        // first.
        if (!environment.changeLanguage || !environment.changeLanguage(*language)) {
            return refused("the device cannot change its language here");
        }
        return {};
    }
    default:
        break;
    }
    return invalid("not a chrome action");
}

} // namespace display
