/*
 * Sends JSON inputs to a sample window and checks what they did to the list, the controls and the
 * window. The fixture parses a body into an InputCommand, then gives ScreenInput::perform that
 * command, the description it was made on, a fresh description and an environment. Its perform
 * helper describes the current screen for both, while performOn accepts an older description and
 * so plays the part of a late click. A derived fixture adds a view with a long-press recogniser,
 * and the last tests check the parser alone.
 */
#include "platform/display/InputCommand.h"
#include "platform/display/ScreenDescription.h"
#include "platform/display/ScreenInput.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITextField.h"
#include "tests/display/SampleScreen.h"

#include <gtest/gtest.h>

using display::InputCommand;
using display::ScreenDescription;
using display::ScreenInput;
using display::testing::SampleScreen;
using foundation::Error;

namespace {

// GoogleTest builds a new fixture for each test, so the screen, the recorded languages and the
// version count start afresh every time.
class ScreenInputTest : public ::testing::Test {
protected:
    SampleScreen screen;
    // Languages that reached the environment's callback, in order. An empty list shows that an
    // input was refused before it got that far.
    std::vector<std::string> languages;
    std::uint64_t version = 0;

    // The count goes up before it is used, so the first description is version 1 and no two in a
    // test share a number, even if nothing on the screen changed between them.
    ScreenDescription describe() { return ScreenDescription::describe(*screen.window, ++version); }

    // The callback only records the language and reports success. The real preferred language
    // stays as it was, so these tests have nothing to reset. It captures the fixture, which must
    // outlive the environment.
    ScreenInput::Environment environment() {
        return {*screen.window, [this](const std::string& language) {
                    languages.push_back(language);
                    return true;
                }};
    }

    // Parses and performs an input on the screen as it is now.
    foundation::Result<void> perform(const std::string& body) {
        // performOn describes the screen once more, so the two descriptions differ in version but
        // show the same screen.
        const ScreenDescription now = describe();
        return performOn(body, now);
    }

    // Performs an input as if its sender had been looking at madeOn. The command must parse: a
    // body that does not is a test failure here, even where the test expects the input to be
    // refused, so malformed bodies belong in the parser's own tests.
    foundation::Result<void> performOn(const std::string& body, const ScreenDescription& madeOn) {
        auto command = InputCommand::parse(body);
        // GoogleTest's ASSERT macros need a function that returns void, so this is an EXPECT
        // followed by a return of the parse error.
        EXPECT_TRUE(command) << body << ": " << (command ? "" : command.error().message);
        if (!command) {
            return command.error();
        }
        // Taken after any change the test made since madeOn, so that the two can disagree.
        const ScreenDescription now = describe();
        return ScreenInput::perform(*command, madeOn, now, environment());
    }

    // Reads the list's own data and not the control, so it also proves that the switch's change
    // was handed on to the list.
    bool enabledSwitchIsOn() { return screen.list->sections[0].rows[0].on; }
};

TEST_F(ScreenInputTest, TapsARowById) {
    ASSERT_TRUE(perform(R"({"action": "tap", "id": "row:1.0"})"));
    ASSERT_EQ(screen.list->selections.size(), 1u);
    EXPECT_EQ(screen.list->selections[0], (NSIndexPath{1, 0}));
}

TEST_F(ScreenInputTest, NamesElementsByTheirVisibleText) {
    // Spaces around the text are ignored, so this still finds row 1.1.
    ASSERT_TRUE(perform(R"({"action": "tap", "text": "  Clear notifications "})"));
    EXPECT_EQ(screen.list->selections.back(), (NSIndexPath{1, 1}));
    ASSERT_TRUE(perform(R"({"action": "tap", "text": "Edit"})"));
    EXPECT_EQ(screen.list->tapsOnEdit, 1);
    // The row and its switch share the text "Enabled", and here "set" reaches the switch. The
    // string "off" is taken as false.
    ASSERT_TRUE(perform(R"({"action": "set", "text": "Enabled", "value": "off"})"));
    EXPECT_FALSE(enabledSwitchIsOn());
    const auto missing = perform(R"({"action": "tap", "text": "Nowhere"})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::Invalid);
}

TEST_F(ScreenInputTest, SwitchesToggleAndSet) {
    // The switch starts on, so the three inputs take it off, on and off again. A tap on a switch
    // acts like a toggle.
    ASSERT_TRUE(perform(R"({"action": "toggle", "id": "switch:0.0"})"));
    EXPECT_FALSE(enabledSwitchIsOn());
    ASSERT_TRUE(perform(R"({"action": "set", "id": "switch:0.0", "value": true})"));
    EXPECT_TRUE(enabledSwitchIsOn());
    ASSERT_TRUE(perform(R"({"action": "tap", "id": "switch:0.0"})"));
    EXPECT_FALSE(enabledSwitchIsOn());
}

// Bad input is refused and changes nothing.
TEST_F(ScreenInputTest, RefusesBadInputAndChangesNothing) {
    // Every body here is well-formed input that the parser accepts. What is wrong is its meaning
    // on this screen: an id that does not exist, a value of the wrong kind or range, an action its
    // element cannot take, or a "back" on the root screen.
    const struct {
        const char* body;
        Error::Kind kind;
    } cases[] = {
        {R"({"action": "tap", "id": "row:9.9"})", Error::Kind::Invalid},
        {R"({"action": "set", "id": "switch:0.0", "value": "maybe"})", Error::Kind::Invalid},
        {R"({"action": "set", "id": "switch:0.0", "value": [1]})", Error::Kind::Invalid},
        {R"({"action": "toggle", "id": "row:0.1"})", Error::Kind::Invalid},
        {R"({"action": "move", "id": "row:0.1", "value": "zero.one"})", Error::Kind::Invalid},
        {R"({"action": "move", "id": "switch:0.0", "value": "1.0"})", Error::Kind::Invalid},
        {R"({"action": "scroll", "value": "far"})", Error::Kind::Invalid},
        {R"({"action": "appearance", "value": "sepia"})", Error::Kind::Invalid},
        {R"({"action": "resize", "value": {"width": 1e9, "height": 800}})", Error::Kind::Invalid},
        {R"({"action": "language", "value": "../../etc"})", Error::Kind::Invalid},
        {R"({"action": "back"})", Error::Kind::Invalid},
        {R"({"action": "type", "value": "x"})", Error::Kind::Invalid},
    };
    // All cases run on the same screen, so a change made by any of them would still be visible to
    // the checks after the loop.
    for (const auto& input : cases) {
        const auto result = perform(input.body);
        ASSERT_FALSE(result) << input.body;
        EXPECT_EQ(result.error().kind, input.kind) << input.body << ": " << result.error().message;
    }
    // These cover what the cases aimed at: the switch, the selection, the row order, the
    // appearance and the language.
    EXPECT_TRUE(enabledSwitchIsOn());
    EXPECT_TRUE(screen.list->selections.empty());
    EXPECT_EQ(screen.list->sections[0].rows[1].title, "Sounds");
    EXPECT_EQ(screen.window->traitCollection().userInterfaceStyle(), UIUserInterfaceStyle::Light);
    EXPECT_TRUE(languages.empty());
}

TEST_F(ScreenInputTest, AnAlertCoversTheScreenUntilAnActionIsChosen) {
    std::string chosen;
    screen.presentTextAlert(&chosen);
    // The row exists but lies under the alert, so the answer is Refused. Invalid is the answer for
    // an id that is not there at all.
    const auto covered = perform(R"({"action": "tap", "id": "row:1.0"})");
    ASSERT_FALSE(covered);
    EXPECT_EQ(covered.error().kind, Error::Kind::Refused);
    EXPECT_TRUE(screen.list->selections.empty());

    // Typing names no element: it goes to the focused field and is added to what is there, so
    // "wor" and then "k" make "work".
    ASSERT_TRUE(perform(R"({"action": "type", "value": "wor"})"));
    ASSERT_TRUE(perform(R"({"action": "type", "value": "k"})"));
    const auto alert =
        std::dynamic_pointer_cast<UIAlertController>(screen.navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textFields()[0]->text(), "work");

    // The action is picked by its title. Choosing it also dismisses the alert, after which the tap
    // refused above goes through.
    ASSERT_TRUE(perform(R"({"action": "alert", "value": "Add"})"));
    EXPECT_EQ(chosen, "Add");
    EXPECT_FALSE(screen.navigation->presentedViewController());
    ASSERT_TRUE(perform(R"({"action": "tap", "id": "row:1.0"})"));
}

TEST_F(ScreenInputTest, AnInputOnAnOldScreenFindsOutThatItsRowMoved) {
    screen.list->table()->setEditing(true);
    const ScreenDescription before = describe();
    // The old description still matches the screen at this point, so the move is accepted. It puts
    // "Respring" at 1.1 and "Clear notifications" at 1.0.
    ASSERT_TRUE(performOn(R"({"action": "move", "id": "row:1.0", "value": "1.1"})", before));
    EXPECT_EQ(screen.list->sections[1].rows[1].title, "Respring");
    // In the old description "row:1.0" is "Respring", but that id now belongs to the other row.
    // Going by the id alone would delete the wrong one, so the input is refused and both rows
    // stay.
    const auto stale = performOn(R"({"action": "delete", "id": "row:1.0"})", before);
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().kind, Error::Kind::Refused);
    EXPECT_EQ(screen.list->sections[1].rows.size(), 2u);

    // The same body made on the current screen is accepted and deletes the row that is at 1.0 now.
    ASSERT_TRUE(perform(R"({"action": "delete", "id": "row:1.0"})"));
    ASSERT_EQ(screen.list->sections[1].rows.size(), 1u);
    EXPECT_EQ(screen.list->sections[1].rows[0].title, "Respring");
}

// A second click on a row that opened a screen, or an input naming a screen that is no
// longer on top, reaches nothing.
TEST_F(ScreenInputTest, AnInputForAScreenNoLongerOnTopIsRefused) {
    const ScreenDescription list = describe();
    EXPECT_NE(list.top(), 0u);
    screen.navigation->pushViewController(std::make_shared<UIViewController>(), false);
    const ScreenDescription detail = describe();
    EXPECT_NE(detail.top(), list.top());
    const auto stale = performOn(R"({"action": "tap", "id": "row:1.0"})", list);
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().kind, Error::Kind::Refused);
    screen.navigation->popViewControllerAnimated(false);
    // The list has the same top number as before the push, although this description has a new
    // version. The number belongs to the screen and not to one description of it.
    EXPECT_EQ(describe().top(), list.top());

    // Left open at the end: the callers append the number and the closing brace.
    const std::string named = R"({"action": "tap", "id": "row:1.0", "top": )";
    // This input is made on the current description, so it is the "top" it names, the screen
    // already popped, that gets it refused.
    ASSERT_FALSE(perform(named + std::to_string(detail.top()) + "}"));
    EXPECT_TRUE(screen.list->selections.empty());
    ASSERT_TRUE(perform(named + std::to_string(list.top()) + "}"));
    EXPECT_EQ(screen.list->selections.size(), 1u);
}

// Text arrives whole, and says whether editing ends: by Return (an alert's field
// confirms the alert) or by leaving the field.
TEST_F(ScreenInputTest, TextEndsItsEditingByReturnOrByLeaving) {
    auto field = std::make_shared<UITextField>();
    screen.list->table()->setTableHeaderView(field);
    std::vector<std::string> stored;
    // Stores the text each time editing ends, so a text that is set while editing goes on does not
    // appear in the list.
    field->addAction(UIControlEventEditingDidEnd, [&](UIControl&) { stored.push_back(field->text()); });
    // Without "end" the text is set and the field keeps the focus, so nothing has been stored yet.
    ASSERT_TRUE(perform(R"({"action": "set", "id": "field:table-header", "value": "#1122"})"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(stored.empty());
    ASSERT_TRUE(
        perform(R"({"action": "set", "id": "field:table-header", "value": "#112233", "end": "blur"})"));
    ASSERT_TRUE(
        perform(R"({"action": "set", "id": "field:table-header", "value": "#445566", "end": "return"})"));
    EXPECT_EQ(stored, (std::vector<std::string>{"#112233", "#445566"}));
    EXPECT_FALSE(field->isFirstResponder());

    std::string chosen;
    screen.presentTextAlert(&chosen);
    // Return in the alert's field chooses "Add" just as a tap on that action would, and the alert
    // goes away.
    ASSERT_TRUE(perform(R"({"action": "set", "id": "field:alert", "value": "work", "end": "return"})"));
    EXPECT_EQ(chosen, "Add");
    EXPECT_FALSE(screen.navigation->presentedViewController());
}

TEST_F(ScreenInputTest, BackPopsToThePreviousScreen) {
    auto detail = std::make_shared<UIViewController>();
    screen.navigation->pushViewController(detail, false);
    // The stack holds two screens here. On the root alone the same input is refused as Invalid.
    ASSERT_TRUE(perform(R"({"action": "back"})"));
    EXPECT_EQ(screen.navigation->topViewController(), screen.list);
}

TEST_F(ScreenInputTest, SlidersAreClampedToTheirRange) {
    auto slider = std::make_shared<UISlider>();
    slider->setMaximumValue(10);
    screen.list->table()->setTableHeaderView(slider);
    // A number may arrive as a string. The value 99 below is not refused but cut to the maximum of
    // 10.
    ASSERT_TRUE(perform(R"({"action": "set", "id": "slider:table-header", "value": "7.5"})"));
    EXPECT_DOUBLE_EQ(slider->value(), 7.5);
    ASSERT_TRUE(perform(R"({"action": "set", "id": "slider:table-header", "value": 99})"));
    EXPECT_DOUBLE_EQ(slider->value(), 10);
}

TEST_F(ScreenInputTest, ChromeChangesAppearanceSizeAndLanguage) {
    ASSERT_TRUE(perform(R"({"action": "appearance", "value": "dark"})"));
    EXPECT_EQ(screen.window->traitCollection().userInterfaceStyle(), UIUserInterfaceStyle::Dark);

    // The header is as wide as the window was before, 390, so the width of 844 checked below can
    // only come from the resize.
    auto header = std::make_shared<UIView>(CGRect(0, 0, 390, 192));
    screen.list->table()->setTableHeaderView(header);
    ASSERT_TRUE(perform(R"({"action": "resize", "value": {"width": 844, "height": 390}})"));
    EXPECT_EQ(screen.window->frame().width(), 844);
    EXPECT_EQ(header->frame().width(), 844) << "a width change reaches the header view";

    ASSERT_TRUE(perform(R"({"action": "language", "value": "zh-Hans"})"));
    EXPECT_EQ(languages, std::vector<std::string>{"zh-Hans"});
}

TEST_F(ScreenInputTest, ScrollingMovesTheTableWithinItsContent) {
    ASSERT_TRUE(perform(R"({"action": "scroll", "value": {"offset": 100000, "height": 700}})"));
    const auto table = screen.list->table();
    // The largest offset is the content height less the table's height. It is held at zero for
    // content shorter than the table, where the difference would be negative.
    EXPECT_DOUBLE_EQ(table->contentOffset().y,
                     std::max(0.0, table->contentSize().height - table->bounds().height()));
}

// An option with a long-press recogniser as the table's header, recording the states
// its action sees.
class PressInputTest : public ScreenInputTest {
protected:
    // The recogniser's states in the order its action saw them, so a test can check a press phase
    // by phase.
    std::vector<UIGestureRecognizerState> states;

    void SetUp() override {
        // The text "Dark" sits in a label inside the option, while the recogniser is on the option
        // itself. A press named by that text therefore has to find its way from the label to the
        // view around it.
        auto option = std::make_shared<UIView>(CGRect(0, 0, 100, 100));
        auto caption = std::make_shared<UILabel>(CGRect(0, 0, 100, 20));
        caption->setText("Dark");
        option->addSubview(caption);
        option->addGestureRecognizer(std::make_shared<UILongPressGestureRecognizer>(
            [this](UIGestureRecognizer& recognizer) { states.push_back(recognizer.state()); }));
        screen.list->table()->setTableHeaderView(option);
    }
};

TEST_F(PressInputTest, APressArrivesWholeOrAsItsStartAndEnd) {
    using State = UIGestureRecognizerState;
    // Each phase is a separate input, so the press stays open between two calls of perform and the
    // recogniser must remember that it began.
    ASSERT_TRUE(perform(R"({"action": "press", "text": "Dark", "value": "began"})"));
    EXPECT_EQ(states, std::vector{State::Began});
    ASSERT_TRUE(perform(R"({"action": "press", "text": "Dark", "value": "ended"})"));
    EXPECT_EQ(states, (std::vector{State::Began, State::Ended}));
    // A lift without a press before it changes nothing.
    ASSERT_TRUE(perform(R"({"action": "press", "text": "Dark", "value": "ended"})"));
    EXPECT_EQ(states.size(), 2u);
    // A tap (as `velmo ctl` sends it) is the whole press.
    ASSERT_TRUE(perform(R"({"action": "tap", "text": "Dark"})"));
    EXPECT_EQ(states, (std::vector{State::Began, State::Ended, State::Began, State::Ended}));
}

TEST_F(PressInputTest, RefusesAPressOfAnotherKindOrPhase) {
    // The first two bodies have a value that is not a phase: an unknown word, then a number. The
    // third has a good phase but names a row, which takes no long press.
    for (const char* body : {R"({"action": "press", "text": "Dark", "value": "held"})",
                             R"({"action": "press", "text": "Dark", "value": 1})",
                             R"({"action": "press", "id": "row:1.0", "value": "began"})"}) {
        const auto result = perform(body);
        ASSERT_FALSE(result) << body;
        EXPECT_EQ(result.error().kind, Error::Kind::Invalid) << body;
    }
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(screen.list->selections.empty());
}

TEST(InputCommand, ParsesWellFormedInput) {
    auto command = InputCommand::parse(R"({"action": "set", "id": "slider:0.1", "value": 0.5, "screen": 4})");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->action, InputCommand::Action::Set);
    EXPECT_EQ(command->id, "slider:0.1");
    // The value is kept as JSON and not turned into a type here, as its meaning depends on the
    // element the input names.
    EXPECT_EQ(command->value, 0.5);
    EXPECT_EQ(command->screen, 4u);
    // A missing "top" is told apart from a number that was sent; without it the input makes no
    // claim about which screen is on top.
    EXPECT_FALSE(command->top);
    EXPECT_EQ(command->end, InputCommand::End::None);
    auto text = InputCommand::parse(
        R"({"action": "set", "id": "field:0.1", "value": "a", "top": 9, "end": "return"})");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->top, 9u);
    EXPECT_EQ(text->end, InputCommand::End::Return);
}

TEST(InputCommand, RefusesMalformedInput) {
    // One fault per body: no object, a missing or unknown action, a wrong type, a negative number,
    // an unknown key, nesting that is too deep, or bytes that are not UTF-8. The last body is an
    // ordinary string literal, because a raw one would keep \xff as four plain characters.
    const char* bodies[] = {
        "",
        "not json",
        "[]",
        R"({"id": "row:0.0"})",
        R"({"action": "explode"})",
        R"({"action": 3})",
        R"({"action": "tap", "id": 7})",
        R"({"action": "tap", "screen": -1})",
        R"({"action": "tap", "top": "4"})",
        R"({"action": "set", "end": true})",
        R"({"action": "set", "end": "later"})",
        R"({"action": "tap", "extra": true})",
        R"({"action": "tap", "value": [[[[[[[[[[1]]]]]]]]]]})",
        "{\"action\": \"tap\", \"id\": \"\xff\"}",
    };
    for (const char* body : bodies) {
        EXPECT_FALSE(InputCommand::parse(body)) << body;
    }
    // Very long, deeply nested input must also come back as an error and not exhaust the stack.
    EXPECT_FALSE(InputCommand::parse(std::string(100000, '[')));
}

} // namespace
