/*
 * Drives controls through their user* methods, which stand for a touch, and checks what reaches
 * the actions, delegates and handlers, as opposed to plain setters that change state without
 * events. Handlers append to local lists or counters, so the expectations cover order and number
 * as well as the final state. Later tests look at colours, both as taken from appearance proxies
 * and as resolved for light and dark, and at the log of sounds, haptics and opened addresses.
 * Proxies and the recorder are shared beyond a single test, so the tests that touch them either
 * put them back or clear them first.
 */
#include "platform/foundation/Recorder.h"
#include "platform/uikit/AudioServices.h"
#include "platform/uikit/ModalDialogView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImpactFeedbackGenerator.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using foundation::Recorder;

TEST(Controls, SwitchUserChangeSendsValueChangedAndPrimaryActionOnce) {
    auto toggle = std::make_shared<UISwitch>();
    // The tag comes back through the sender argument, which shows that the handler is given the
    // switch itself.
    toggle->setTag(112);
    std::vector<std::string> events;
    toggle->addAction(UIControlEventPrimaryActionTriggered, [&](UIControl& sender) {
        events.push_back("primary tag=" + std::to_string(sender.tag()) +
                         " on=" + std::to_string(static_cast<UISwitch&>(sender).isOn()));
    });
    // The mask matches both events that one user change sends, yet the expected list holds
    // "changed" once: a handler runs once per change however many of its bits match. It also comes
    // second, after the handler that was added first.
    toggle->addAction(UIControlEventValueChanged | UIControlEventPrimaryActionTriggered,
                      [&](UIControl&) { events.push_back("changed"); });
    toggle->setOn(true); // programmatic: no events
    // The switch is on after the call above, so this is a real change to off, and the first
    // handler already reads the new state (on=0).
    toggle->userSetOn(false);
    EXPECT_EQ(events, (std::vector<std::string>{"primary tag=112 on=0", "changed"}));

    // A disabled switch ignores the user: its state stays off and the list stays at the two events
    // from before.
    toggle->setEnabled(false);
    toggle->userSetOn(true);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(events.size(), 2u);
}

TEST(Controls, SliderSegmentsAndTextFieldReportUserChanges) {
    int sliderEvents = 0;
    auto slider = std::make_shared<UISlider>();
    slider->setMaximumValue(10);
    slider->addAction(UIControlEventValueChanged, [&](UIControl&) { ++sliderEvents; });
    // 25 is beyond the maximum of 10, so the value is held at 10. The user still moved the slider,
    // hence one event.
    slider->userSetValue(25);
    EXPECT_DOUBLE_EQ(slider->value(), 10);
    EXPECT_EQ(sliderEvents, 1);

    // -2 is neither a segment's index nor the -1 that UIKit uses for no selection, so finding it
    // unchanged proves that the handler did not run.
    int chosen = -2;
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Off", "On"});
    segments->addAction(UIControlEventValueChanged, [&](UIControl& sender) {
        chosen = static_cast<UISegmentedControl&>(sender).selectedSegmentIndex();
    });
    // Only indices 0 and 1 exist. An index outside them is ignored without an event, while 1 below
    // is reported.
    segments->userSelectSegment(5);
    EXPECT_EQ(chosen, -2);
    segments->userSelectSegment(1);
    EXPECT_EQ(chosen, 1);

    std::vector<std::string> editing;
    auto field = std::make_shared<UITextField>();
    // Listening to all events and noting the text at each one shows the order: "" when editing
    // begins, before the new text is in, then "a" and "ab" for the two changes, and "ab" again
    // when editing ends. The second userSetText adds one entry only, because editing has already
    // begun.
    field->addAction(UIControlEventAllEvents,
                     [&](UIControl& sender) { editing.push_back(static_cast<UITextField&>(sender).text()); });
    field->userSetText("a");
    field->userSetText("ab");
    field->userEndEditing();
    EXPECT_EQ(editing, (std::vector<std::string>{"", "a", "ab", "ab"}));
    EXPECT_FALSE(field->isFirstResponder());
}

// Two controller classes: switches take the on-colour of the proxy of the controller
// they are shown in, and only that one.
class ThemedPane : public UIViewController {};
class OtherPane : public UIViewController {};

TEST(Appearance, SwitchProxyAppliesOnlyInsideItsControllerClass) {
    // The proxy is filled before the switches exist, and each switch is made before it has a place
    // in a view tree, so the colour has to come from where the switch ends up.
    UISwitch::appearanceWhenContainedInInstancesOfClasses({typeid(ThemedPane)}).onTintColor =
        UIColor::systemRedColor();
    auto themed = std::make_shared<ThemedPane>();
    auto other = std::make_shared<OtherPane>();
    auto inThemed = std::make_shared<UISwitch>();
    auto inOther = std::make_shared<UISwitch>();
    // As in a table: the switch is a cell's accessory, the cell inside the pane's view.
    auto cell = std::make_shared<UITableViewCell>();
    // The switch is not a direct subview of the pane's view, so finding its controller means
    // walking up through the cell.
    cell->setAccessoryView(inThemed);
    themed->view()->addSubview(cell);
    other->view()->addSubview(inOther);

    EXPECT_EQ(inThemed->onTintColor(), UIColor::systemRedColor());
    // No proxy matches OtherPane yet, so this switch shows the default green.
    EXPECT_EQ(inOther->onTintColor(), UIColor::systemGreenColor());
    // A colour set on the switch itself wins over the proxy's.
    inThemed->setOnTintColor(UIColor::systemBlueColor());
    EXPECT_EQ(inThemed->onTintColor(), UIColor::systemBlueColor());

    // A chain matches a pane inside a navigation controller of the given class.
    class Outer : public UIViewController {};
    // The classes are listed from the outermost inwards: an OtherPane somewhere inside an Outer.
    UISwitch::appearanceWhenContainedInInstancesOfClasses({typeid(Outer), typeid(OtherPane)}).onTintColor =
        UIColor::whiteColor();
    auto outer = std::make_shared<Outer>();
    // Containment follows the views: no child controller is added, only the pane's view is put
    // inside the outer one. The switch, green until now, then turns white without being made
    // again.
    outer->view()->addSubview(other->view());
    EXPECT_EQ(inOther->onTintColor(), UIColor::whiteColor());
    // Asking with the same classes gives the same proxy again. Without these resets the colours
    // would carry over to switches in later tests of this process.
    UISwitch::appearanceWhenContainedInInstancesOfClasses({typeid(ThemedPane)}).onTintColor.reset();
    UISwitch::appearanceWhenContainedInInstancesOfClasses({typeid(Outer), typeid(OtherPane)})
        .onTintColor.reset();
}

TEST(Appearance, NavigationBarFallsBackToItsProxy) {
    // Taken by reference, because a copy would leave the shared proxy, and so the bar below,
    // unchanged.
    auto& proxy = UINavigationBar::appearance();
    proxy.barTintColor = UIColor::blackColor();
    proxy.tintColor = UIColor::whiteColor();
    UINavigationBar bar;
    EXPECT_EQ(bar.barTintColor(), UIColor::blackColor());
    EXPECT_EQ(bar.tintColor(), UIColor::whiteColor());
    // Nothing sets these on the proxy or the bar, so they are the defaults: translucent, and no
    // shadow image of its own.
    EXPECT_TRUE(bar.isTranslucent());
    EXPECT_EQ(bar.shadowImage(), nullptr);

    // Themed: own colours, opaque, no hairline; then back to the proxy's values.
    bar.setBarTintColor(UIColor::systemBlueColor());
    bar.setTintColor(UIColor::systemRedColor());
    bar.setTranslucent(false);
    // An empty image is not the same as none: the bar must hand back an image of size 0 by 0 here,
    // where it returned null before.
    bar.setShadowImage(std::make_shared<UIImage>());
    EXPECT_EQ(bar.barTintColor(), UIColor::systemBlueColor());
    EXPECT_EQ(bar.tintColor(), UIColor::systemRedColor());
    EXPECT_FALSE(bar.isTranslucent());
    EXPECT_EQ(bar.shadowImage()->size(), (CGSize{0, 0}));
    bar.setBarTintColor(proxy.barTintColor);
    bar.setTintColor(proxy.tintColor);
    EXPECT_EQ(bar.barTintColor(), UIColor::blackColor());
    // Puts every field of the shared proxy back to its default, so that bars in later tests do not
    // come out black and white.
    proxy = {};
}

TEST(Colors, DynamicColorsResolveByAppearance) {
    const UIColor label = UIColor::labelColor();
    EXPECT_TRUE(label.isDynamic());
    // The same colour object gives white for dark and black for light; the traits passed in
    // decide, not a global setting.
    EXPECT_EQ(label.resolvedColorWithTraitCollection(UITraitCollection(UIUserInterfaceStyle::Dark)),
              UIColor::whiteColor());
    EXPECT_EQ(label.resolvedColorWithTraitCollection(UITraitCollection(UIUserInterfaceStyle::Light)),
              UIColor::blackColor());
    // Equality takes alpha into account: white at half opacity is a different colour from white.
    EXPECT_FALSE(UIColor::whiteColor() == UIColor::whiteColor().colorWithAlphaComponent(0.5));
}

// WCAG's contrast ratio of a colour laid over an opaque background.
double contrastOver(const UIColor& text, const UIColor& background) {
    // Mixes the channel by the text's alpha before any luminance is taken: white at alpha 0.5 over
    // black gives 1 * 0.5 + 0 * 0.5 = 0.5. The background's own alpha is not read, and both
    // colours must already be resolved for one style.
    const auto over = [&](double top, double bottom) {
        return top * text.alpha() + bottom * (1 - text.alpha());
    };
    const auto luminance = [](double red, double green, double blue) {
        // Undoes the sRGB encoding, since luminance adds up amounts of light. Very dark values lie
        // on the straight part of the curve, the others on the power part.
        const auto linear = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        // The weights add up to 1, so white has luminance 1 and black 0.
        return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
    };
    const double front = luminance(over(text.red(), background.red()), over(text.green(), background.green()),
                                   over(text.blue(), background.blue()));
    const double back = luminance(background.red(), background.green(), background.blue());
    // The lighter one goes on top, so the ratio is at least 1 whichever of the two is the text.
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, the largest possible, and the 0.05 keeps
    // a black colour from dividing by zero.
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}

// Checks five text colours on three backgrounds in both styles, 30 pairs in all.
TEST(Colors, SystemColoursThatDrawTextMeetAAOnThePlatformsBackgrounds) {
    const std::vector<std::pair<const char*, UIColor>> texts = {
        {"system blue", UIColor::systemBlueColor()},
        {"system red", UIColor::systemRedColor()},
        {"system grey", UIColor::systemGrayColor()},
        {"secondary label", UIColor::secondaryLabelColor()},
        {"label", UIColor::labelColor()},
    };
    const std::vector<UIColor> backgrounds = {UIColor::systemBackgroundColor(),
                                              UIColor::systemGroupedBackgroundColor(),
                                              UIColor::secondarySystemGroupedBackgroundColor()};
    for (auto style : {UIUserInterfaceStyle::Light, UIUserInterfaceStyle::Dark}) {
        const UITraitCollection traits(style);
        for (const auto& [name, text] : texts) {
            for (const UIColor& background : backgrounds) {
                // Text and background are resolved with the same traits; mixing styles would
                // compare colours that never meet on screen.
                const double ratio = contrastOver(text.resolvedColorWithTraitCollection(traits),
                                                  background.resolvedColorWithTraitCollection(traits));
                // 4.5 is the AA minimum for text of normal size. EXPECT lets the loop go on, so
                // one run names every pair that falls short.
                EXPECT_GE(ratio, 4.5)
                    << name << (style == UIUserInterfaceStyle::Dark ? " in dark" : " in light");
            }
        }
    }
}

TEST(Search, BarEventsReachTheDelegateAndCancelEndsTheSearch) {
    // Notes each call in order, and also acts on two of them as an application would: it shows the
    // cancel button on begin and gives up the focus on cancel.
    struct Delegate : UISearchBarDelegate {
        std::vector<std::string> events;
        void textDidChange(UISearchBar&, const std::string& text) override {
            events.push_back("change " + text);
        }
        void searchBarTextDidBeginEditing(UISearchBar& bar) override {
            events.push_back("begin");
            bar.setShowsCancelButton(true, true);
        }
        void searchBarTextDidEndEditing(UISearchBar& bar) override { events.push_back("end " + bar.text()); }
        void searchBarCancelButtonClicked(UISearchBar& bar) override {
            events.push_back("cancel");
            // Giving up the focus here is what brings "end mail", so the end is reported from
            // within the cancel and with the text still in place.
            bar.resignFirstResponder();
        }
    } delegate;
    UISearchController search;
    // The controller's bar gets a plain pointer. The delegate is declared before the search and is
    // therefore destroyed after it.
    search.searchBar()->setDelegate(&delegate);
    // Typing without a tap first begins editing by itself: "begin" comes before "change mail", and
    // the search becomes active.
    search.searchBar()->userSetText("mail");
    EXPECT_TRUE(search.isActive());
    EXPECT_TRUE(search.searchBar()->showsCancelButton());
    search.searchBar()->userTapCancel();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin", "change mail", "cancel", "end mail"}));
    EXPECT_FALSE(search.isActive());
    // The text is emptied only after the end was reported, and without another "change" entry in
    // the list above. The cancel button also goes, although the delegate never hides it.
    EXPECT_EQ(search.searchBar()->text(), "");
    EXPECT_FALSE(search.searchBar()->showsCancelButton());
}

TEST(Input, BarButtonsLongPressesAndDialogs) {
    int taps = 0;
    UIBarButtonItem respring("Respring", UIBarButtonItemStyle::Plain, [&](UIBarButtonItem&) { ++taps; });
    respring.userTap();
    // The tap after this is dropped, so the count stays at 1.
    respring.setEnabled(false);
    respring.userTap();
    EXPECT_EQ(taps, 1);

    std::vector<UIGestureRecognizerState> states;
    auto option = std::make_shared<UIView>();
    // One press has to call the handler twice, with Began and then Ended. Code that acts on a long
    // press must check the state or it would act twice.
    option->addGestureRecognizer(std::make_shared<UILongPressGestureRecognizer>(
        [&](UIGestureRecognizer& recognizer) { states.push_back(recognizer.state()); }));
    // The list hands out the base type. The cast holds because the only recogniser added to this
    // view is a long press.
    static_cast<UILongPressGestureRecognizer&>(*option->gestureRecognizers()[0]).userPress();
    EXPECT_EQ(states, (std::vector{UIGestureRecognizerState::Began, UIGestureRecognizerState::Ended}));

    auto window = std::make_shared<UIWindow>();
    // The dialog is given no parent; show() finds the key window, so one must exist before it.
    window->makeKeyAndVisible();
    auto dialog = std::make_shared<ModalDialogView>();
    dialog->setButtonTitles({"Do not remind again", "OK"});
    // -1 is no button's index, so the check for 1 cannot pass unless the handler ran.
    int pressed = -1;
    // The handler closes the dialog from inside its own tap, through the reference it is given, so
    // the dialog must bear being closed while it is still handling the tap.
    dialog->setOnButtonTouchUpInside([&](ModalDialogView& shown, int index) {
        pressed = index;
        shown.close();
    });
    dialog->show();
    EXPECT_EQ(dialog->superview(), window.get());
    dialog->userTapButton(1);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(dialog->isShown());
}

TEST(Recording, SoundsHapticsAndOpenedAddresses) {
    // The recorder is shared by the whole process, so events left by earlier tests would upset the
    // count of three.
    Recorder::shared().clear();
    AudioServicesPlaySystemSound(1519);
    UIImpactFeedbackGenerator(UIImpactFeedbackStyle::Medium).impactOccurred();
    UIApplication::sharedApplication().openURL("https://example.org/guide");
    const auto events = Recorder::shared().events();
    // ASSERT rather than EXPECT: with fewer events the indexing below would read past the end.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Recorder::kindSound);
    // The sound's number is recorded as text in the name, the same field that holds the address of
    // an opened URL.
    EXPECT_EQ(events[0].name, "1519");
    EXPECT_EQ(events[1].kind, Recorder::kindHaptic);
    EXPECT_EQ(events[2].kind, Recorder::kindURLOpened);
    EXPECT_EQ(events[2].name, "https://example.org/guide");
}

} // namespace
