/*
 * Checks the header block a pane shows above its first section: how sizes, fonts, colours and
 * texts follow from keys in the pane's file. A test hands its keys to openHeader, which adds the
 * rows, has openFile write and show the pane, and reads the finished header back from the table.
 * Appearance is switched on the live window, so the header already on screen has to follow. Tests
 * that open several panes pop each one before the next.
 */
#include "platform/foundation/Bundle.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/uikit/CTFontManager.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "prefs/framework/SPEachHeaderView.h"
#include "prefs/framework/UIColorHex.h"
#include "tests/prefs/look/LookPane.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace prefs::testsupport;

namespace {

// A path as the device sees it; device.hostPath turns it into the real location when a test
// compares files.
constexpr const char* fontDevicePath =
    "/Library/PreferenceBundles/VelmoPrefs.bundle/fonts/DejaVuSerif-Bold.ttf";

// The group cell comes first because it opens section 0 and names the header class; the static row
// gives that section some content.
foundation::Array headerRows() {
    return foundation::Array{
        foundation::Dictionary{{"cell", "PSGroupCell"}, {"headerCellClass", "SPEachHeaderView"}},
        foundation::Dictionary{{"cell", "PSStaticTextCell"}, {"label", "Row"}}};
}

class HeaderView : public LookPaneFixture {
public:
    // The pane's header as the table shows it.
    std::shared_ptr<SPEachHeaderView> openHeader(foundation::Dictionary file) {
        // Set last, so items passed in by a caller are replaced by these rows.
        file.set("items", headerRows());
        openFile(file);
        // The cast gives null when section 0 has no header or one of another class, which is why
        // callers check the result before using it.
        return std::dynamic_pointer_cast<SPEachHeaderView>(pane->table()->headerViewForSection(0));
    }
};

TEST_F(HeaderView, Is192HighAtEveryWidthAndWidensWithoutChangingItsLabelHeights) {
    auto header = openHeader({{"name", "Velmo"}});
    ASSERT_NE(header, nullptr);
    // Zero and very wide values show that the height does not depend on the width at all.
    for (double width : {0.0, 320.0, 390.0, 1366.0})
        EXPECT_EQ(header->preferredHeightForWidth(width), 192);
    EXPECT_EQ(pane->table()->rectForHeaderInSection(0).size.height, 192);

    for (double width : {390.0, 844.0}) {
        SCOPED_TRACE(width);
        // Only the width changes between passes. The title spans 65 to 115 and the subtitle starts
        // at 116, ending at 148, so a one point gap stays between them at both widths.
        header->setFrame({0, 0, width, 192});
        EXPECT_EQ(header->mainView()->frame(), CGRect(0, 0, width, 192));
        EXPECT_EQ(header->titleLabel()->frame(), CGRect(0, 65, width, 50));
        EXPECT_EQ(header->subtitleLabel()->frame(), CGRect(0, 116, width, 32));
    }
}

TEST_F(HeaderView, FontSizesFallBackTo42And28) {
    struct Case {
        foundation::Value title;
        foundation::Value subtitle;
        double titleSize;
        double subtitleSize;
    };
    // Zero counts as no size, and numeric strings are read as numbers, so "19.5" gives 19.5. Text
    // that is no number and a value of the wrong type both end at 42 and 28.
    for (const Case& check : {Case{0, 0, 42, 28}, Case{30, 20, 30, 20}, Case{"30", "19.5", 30, 19.5},
                              Case{"large", foundation::Array{}, 42, 28}}) {
        auto header = openHeader({{"titleFontSize", check.title}, {"subtitleFontSize", check.subtitle}});
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->titleLabel()->font(), UIFont::boldSystemFontOfSize(check.titleSize));
        EXPECT_EQ(header->subtitleLabel()->font(), UIFont::systemFontOfSize(check.subtitleSize));
        // Leaves this pane before the next pass rewrites Pane.plist and shows a new one.
        app.navigationController()->popViewControllerAnimated(false);
    }
    // Absent keys must end at the same sizes as the zero case above.
    auto header = openHeader({});
    EXPECT_EQ(header->titleLabel()->font().pointSize(), 42);
    EXPECT_EQ(header->subtitleLabel()->font().pointSize(), 28);
}

TEST_F(HeaderView, AFontFileOfTheBundleIsRegisteredAndUsedByItsPostScriptName) {
    auto first = openHeader({{"headerFontPath", fontDevicePath}, {"titleFontSize", 36}});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->titleLabel()->font(), UIFont::fontWithName("DejaVuSerif-Bold", 36));
    // No subtitle size is given, so the default 28 applies to the file's font as well. One font
    // file serves both labels, and the title gets no separate bold face.
    EXPECT_EQ(first->subtitleLabel()->font(), UIFont::fontWithName("DejaVuSerif-Bold", 28));
    EXPECT_EQ(CTFontManager::fileOfRegisteredFont("DejaVuSerif-Bold"), device.hostPath(fontDevicePath));

    // A second registration of the same font is silent and gives the same name.
    EXPECT_EQ(CTFontManager::registerFontFile(fontDevicePath), "DejaVuSerif-Bold");
}

TEST_F(HeaderView, AFileThatIsNoFontLeavesTheSystemFonts) {
    const std::string notAFont = "/Library/PreferenceBundles/VelmoPrefs.bundle/Root.plist";
    // Three different failures: a file that exists but holds no font, an absolute path with
    // nothing there, and a path that is not absolute. Each must leave the header usable with its
    // default fonts.
    for (const std::string& path :
         {notAFont, std::string("/Library/Fonts/Missing.ttf"), std::string("relative.ttf")}) {
        SCOPED_TRACE(path);
        auto header = openHeader({{"headerFontPath", path}});
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->titleLabel()->font(), UIFont::boldSystemFontOfSize(42));
        EXPECT_EQ(header->subtitleLabel()->font(), UIFont::systemFontOfSize(28));
        app.navigationController()->popViewControllerAnimated(false);
    }
}

TEST_F(HeaderView, FollowsLightAndDarkAppearance) {
    const UIColor tint = UIColorHex::colorFromHex("#6C5CE7");
    const UIColor header = UIColorHex::colorFromHex("#112233");
    const UIColor darkHeader = UIColorHex::colorFromHex("#0B0C0D");
    const UIColor darkText = UIColorHex::colorFromHex("#AABBCC");

    auto view = openHeader(
        {{"headerColor", "#112233"}, {"darkHeaderColor", "#0B0C0D"}, {"darkTextColor", "#AABBCC"}});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mainView()->backgroundColor(), header);
    // No textColor is given, so light appearance falls back to white, while darkTextColor applies
    // in dark appearance alone.
    EXPECT_EQ(view->titleLabel()->textColor(), UIColor::whiteColor());
    setAppearance(UIUserInterfaceStyle::Dark);
    EXPECT_EQ(view->mainView()->backgroundColor(), darkHeader);
    EXPECT_EQ(view->titleLabel()->textColor(), darkText);
    EXPECT_EQ(view->subtitleLabel()->textColor(), darkText);
    // Going back to light shows that the dark colours did not overwrite the light ones.
    setAppearance(UIUserInterfaceStyle::Light);
    EXPECT_EQ(view->mainView()->backgroundColor(), header);
    EXPECT_EQ(view->subtitleLabel()->textColor(), UIColor::whiteColor());
    app.navigationController()->popViewControllerAnimated(false);

    // With the theme colour only, the block keeps it in dark appearance.
    auto themeOnly = openHeader({{"tintColor", "#6C5CE7"}});
    ASSERT_NE(themeOnly, nullptr);
    // tintColor stands in for the absent headerColor.
    EXPECT_EQ(themeOnly->mainView()->backgroundColor(), tint);
    setAppearance(UIUserInterfaceStyle::Dark);
    EXPECT_EQ(themeOnly->mainView()->backgroundColor(), tint);
}

TEST_F(HeaderView, ShowsTheLocalisedNameAndSubtitle) {
    foundation::Bundle::setPreferredLanguage("zh-Hans");
    auto header =
        openHeader({{"name", "Not A Key Of The Table"}, {"subtitle", "Your notifications, your rules"}});
    // Restored before the first assertion, since a failing ASSERT_NE returns at once and would
    // leave the Chinese setting to later tests. The labels were filled while the header was built,
    // so they keep their texts.
    foundation::Bundle::setPreferredLanguage("en");
    ASSERT_NE(header, nullptr);
    // A name without a translation is shown as it stands, whereas the subtitle is found in the
    // table and translated.
    EXPECT_EQ(header->titleLabel()->text(), "Not A Key Of The Table");
    EXPECT_EQ(header->subtitleLabel()->text(), "你的通知，你做主");
    EXPECT_EQ(header->titleLabel()->textAlignment(), NSTextAlignment::Center);
    app.navigationController()->popViewControllerAnimated(false);

    // A file with none of the keys: a block without colour and empty white labels.
    auto empty = openHeader({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), "");
    EXPECT_EQ(empty->titleLabel()->textColor(), UIColor::whiteColor());
    EXPECT_EQ(empty->mainView()->backgroundColor(), std::nullopt);
}

} // namespace
