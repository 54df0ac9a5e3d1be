/*
 * Checks how a pane's colour keys reach the navigation bar, the window's tint, switches and the
 * status bar, and what remains once the pane is left. Tests build a file, show it through openFile
 * and read the bar, which belongs to the app's navigation controller and not to the pane. The
 * bar's appearance proxy supplies the values a bar without a theme goes back to, so tests set it
 * before the pane opens and TearDown clears it.
 */
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "prefs/framework/PaneSettings.h"
#include "prefs/framework/UIColorHex.h"
#include "prefs/framework/UINavigationControllerStatusBar.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/look/LookPane.h"

#include <gtest/gtest.h>

using namespace prefs::testsupport;

namespace {

// These repeat the hex strings in themedFile and must change together with them. All five differ,
// so an expectation cannot pass because the wrong key was used.
const UIColor tint = UIColorHex::colorFromHex("#6C5CE7");
const UIColor header = UIColorHex::colorFromHex("#112233");
const UIColor darkHeader = UIColorHex::colorFromHex("#0B0C0D");
const UIColor text = UIColorHex::colorFromHex("#FFEEDD");
const UIColor darkText = UIColorHex::colorFromHex("#AABBCC");

// The switch row is there so that a control inside a cell can be checked for the tint. Without the
// dark colours the file still has a complete light theme, which is the fallback case for dark
// appearance.
foundation::Dictionary themedFile(bool withDarkColors) {
    foundation::Dictionary file{
        {"tintColor", "#6C5CE7"},
        {"headerColor", "#112233"},
        {"textColor", "#FFEEDD"},
        {"items", foundation::Array{foundation::Dictionary{{"cell", "PSSwitchCell"},
                                                           {"label", "Enabled"},
                                                           {"key", "enabled"},
                                                           {"defaults", "lan.kavor.velmo.test"}}}},
    };
    if (withDarkColors) {
        file.set("darkHeaderColor", "#0B0C0D");
        file.set("darkTextColor", "#AABBCC");
    }
    return file;
}

class Theming : public LookPaneFixture {
public:
    // The proxy is static and outlives the fixture, so colours left in it would reach the bars of
    // later tests.
    void TearDown() override { UINavigationBar::appearance() = {}; }
};

TEST_F(Theming, ThePaneWearsItsColoursWhileShown) {
    openFile(themedFile(false));

    EXPECT_EQ(bar().barTintColor(), header);
    // The bar's items take the text colour, not the theme's tint, which goes to the window and the
    // switch instead.
    EXPECT_EQ(bar().tintColor(), text);
    EXPECT_FALSE(bar().isTranslucent());
    ASSERT_NE(bar().shadowImage(), nullptr);
    // An image of zero size is not the same as none: null would leave the platform's hairline
    // under the bar.
    EXPECT_EQ(bar().shadowImage()->size(), CGSize());
    // The title text is empty because a 29 by 29 view takes its place in the bar.
    EXPECT_EQ(pane->title(), std::string());
    ASSERT_NE(pane->navigationItem().titleView(), nullptr);
    EXPECT_EQ(pane->navigationItem().titleView()->frame().size, CGSize({29, 29}));

    EXPECT_EQ(pane->themeColor(), tint);
    EXPECT_EQ(app.window()->ownTintColor(), tint);
    auto toggle = std::dynamic_pointer_cast<UISwitch>(cellOf(*pane, "Enabled")->accessoryView());
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->onTintColor(), tint);

    // The settings keep the file's other keys, and the colours as colours.
    EXPECT_EQ(pane->settings()->color(PaneSettings::headerColorKey), header);
    // The rows are not carried into the settings. A colour key is held as a colour, so asking for
    // the same key as a string yields nothing.
    EXPECT_EQ(pane->settings()->value("items"), nullptr);
    EXPECT_EQ(pane->settings()->string(PaneSettings::headerColorKey), std::nullopt);

    // The clock's colour depends on the status bar class answering this setter, so that is
    // established before the colour is compared.
    ASSERT_TRUE(runtime::Runtime::classRespondsTo("UIStatusBar", "setForegroundColor"));
    EXPECT_EQ(UIApplication::sharedApplication().statusBar().foregroundColor(), UIColor::whiteColor());
}

TEST_F(Theming, LeavingGivesTheBarBackItsAppearanceProxyValues) {
    const UIColor proxyBar(0.2, 0.3, 0.4, 1);
    const UIColor proxyItems(0.9, 0.1, 0.1, 1);
    // Both values differ from the theme's, so the checks after the pop can tell a restored bar
    // from one that was left alone.
    UINavigationBar::appearance().barTintColor = proxyBar;
    UINavigationBar::appearance().tintColor = proxyItems;
    openFile(themedFile(false));
    // Proves that the theme really replaced the proxy colour; otherwise the restoring checks below
    // would pass without any work done.
    ASSERT_EQ(bar().barTintColor(), header);

    app.navigationController()->popViewControllerAnimated(false);

    // The test's own pointer keeps the pane alive after the pop, so its state can still be read.
    EXPECT_FALSE(pane->navbarThemed());
    EXPECT_EQ(bar().barTintColor(), proxyBar);
    EXPECT_EQ(bar().tintColor(), proxyItems);
    EXPECT_EQ(bar().shadowImage(), nullptr);
    EXPECT_TRUE(bar().isTranslucent());
    EXPECT_EQ(UIApplication::sharedApplication().statusBar().foregroundColor(), std::nullopt);
    // The key window keeps the theme's tint after the pane is gone.
    EXPECT_EQ(app.window()->ownTintColor(), tint);
}

TEST_F(Theming, DarkAppearanceSwitchesTheBarAtOnceOnlyWhereADarkColourExists) {
    struct Case {
        bool withDarkColors;
        UIColor darkBar;
        UIColor darkItems;
    };
    // With dark keys the bar must change to them; without, the light header and text colours are
    // expected in dark appearance too.
    for (const Case& check : {Case{true, darkHeader, darkText}, Case{false, header, text}}) {
        SCOPED_TRACE(check.withDarkColors ? "with dark colours" : "light colours only");
        openFile(themedFile(check.withDarkColors));
        setAppearance(UIUserInterfaceStyle::Dark);
        EXPECT_EQ(bar().barTintColor(), check.darkBar);
        EXPECT_EQ(bar().tintColor(), check.darkItems);
        // Returning to light checks the way back and also leaves the next pass a light start.
        setAppearance(UIUserInterfaceStyle::Light);
        EXPECT_EQ(bar().barTintColor(), header);
        EXPECT_EQ(bar().tintColor(), text);
        app.navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(Theming, APaneShownInDarkAppearanceStartsDark) {
    // Set before the pane exists, so the dark colours must come from the pane's first theming and
    // not from a later change of appearance.
    setAppearance(UIUserInterfaceStyle::Dark);
    openFile(themedFile(true));
    EXPECT_EQ(bar().barTintColor(), darkHeader);
    EXPECT_EQ(bar().tintColor(), darkText);
}

// White items and a white clock on the platform's white bar could not be seen: such a
// pane keeps the platform's translucent bar, its hairline and tinted items, in light and
// in dark appearance, and the default status bar.
TEST_F(Theming, AFileWithoutBarColoursKeepsThePlatformsBar) {
    const UIColor proxyItems(0.9, 0.1, 0.1, 1);
    UINavigationBar::appearance().tintColor = proxyItems;
    // The second file shows that a text colour alone does not count as a bar theme: its colour is
    // ignored and the items keep the proxy's.
    for (const auto& file :
         {foundation::Dictionary{{"items", foundation::Array{}}},
          foundation::Dictionary{{"textColor", "#FFEEDD"}, {"items", foundation::Array{}}}}) {
        openFile(file);
        EXPECT_EQ(pane->themeColor(), std::nullopt);
        EXPECT_FALSE(pane->hasBarTheme());
        // Dark comes first so that both steps are real changes, and the loop ends in light for the
        // next file.
        for (auto appearance : {UIUserInterfaceStyle::Dark, UIUserInterfaceStyle::Light}) {
            setAppearance(appearance);
            EXPECT_EQ(bar().barTintColor(), std::nullopt);
            EXPECT_EQ(bar().tintColor(), proxyItems);
            EXPECT_TRUE(bar().isTranslucent());
            EXPECT_EQ(bar().shadowImage(), nullptr) << "the hairline stays";
        }
        EXPECT_EQ(app.navigationController()->preferredStatusBarStyle(), UIStatusBarStyle::Default);
        EXPECT_EQ(UIApplication::sharedApplication().statusBar().foregroundColor(), std::nullopt);
        app.navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(Theming, TheHeaderColourFallsBackToTheThemeColour) {
    openFile(foundation::Dictionary{{"tintColor", "#6C5CE7"}, {"items", foundation::Array{}}});
    // With no headerColor, the bar takes the colour of tintColor.
    EXPECT_EQ(bar().barTintColor(), tint);
}

TEST_F(Theming, NavigationControllersAnswerTheStatusBarStyleTwoLevelsDown) {
    openFile(themedFile(false));
    // The Settings app's controller: its list, then the pane's own navigation controller.
    EXPECT_EQ(app.navigationController()->preferredStatusBarStyle(), UIStatusBarStyle::LightContent);
    // The pane's own holds a single child.
    EXPECT_EQ(pane->navigationController()->preferredStatusBarStyle(), UIStatusBarStyle::Default);
    // Calls the helper directly on a controller with one child, where there is no second level to
    // ask, so the default style is the answer.
    UINavigationController single(std::make_shared<UIViewController>());
    EXPECT_EQ(UINavigationControllerStatusBar::preferredStatusBarStyle(single), UIStatusBarStyle::Default);
    // Two children whose last has none of its own.
    UINavigationController flat(std::make_shared<UIViewController>());
    // The last child is a plain view controller and not a navigation controller, so the search
    // ends in the default here as well.
    flat.pushViewController(std::make_shared<UIViewController>(), false);
    EXPECT_EQ(flat.preferredStatusBarStyle(), UIStatusBarStyle::Default);
}

} // namespace
