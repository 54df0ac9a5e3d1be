// The app picker through its screen, as the Settings host drives it: answers arrive on
// the in-process transport, the user types into the search bar and taps rows.

#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITableView.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "tests/prefs/TestDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

using foundation::Dictionary;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The screen that opens the picker: it records every pick and, like the filter and
// replacement lists, may itself be an app-list receiver.
class SourceScreen : public PSViewController, public VLMAppSelecting, public AppListReceiver {
public:
    // Appends instead of keeping just the last pick, so a test can tell one call from two.
    void selectApp(const std::string& identifier) override { picked.push_back(identifier); }
    // Stays unused while the picker is the receiver; a list that turns up here went to the wrong
    // screen.
    void recieveAppList(const Dictionary& appList) override { lists.push_back(appList); }

    std::vector<std::string> picked;
    std::vector<Dictionary> lists;
};

// What a person reads in one cell: the name above and the identifier below. The defaulted equality
// lets whole rows be compared by the matchers.
struct Row {
    std::string title;
    std::string subtitle;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print rows in failure
// messages.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << '{' << row.title << ", " << row.subtitle << '}';
}

// "Mail" and "MAIL" differ only in case, which tests both the search and the tie in sorting. "App
// 9" and "App 10" share a prefix, so one search yields two rows that could be mixed up.
const Dictionary installed{
    {"com.apple.mobilemail", "Mail"},
    {"com.example.shout", "MAIL"},
    {"com.tencent.xin", "微信"},
    {"com.example.alipay", "Alipay"},
    {"com.taobao.taobao4iphone", "淘宝"},
    {"app.nine", "App 9"},
    {"app.ten", "App 10"},
};
// The rows of the installed list, in the "zh_CN" order: Han by pinyin before Latin.
const std::vector<Row> allRows{
    {"淘宝", "com.taobao.taobao4iphone"},
    {"微信", "com.tencent.xin"},
    {"Alipay", "com.example.alipay"},
    {"App 10", "app.ten"},
    {"App 9", "app.nine"},
    {"Mail", "com.apple.mobilemail"},
    {"MAIL", "com.example.shout"},
};

class AppPicker : public testing::Test {
protected:
    // Both the receiver and the icon provider outlive a test. Left in place, the receiver would
    // keep the last picker for the next test, and the provider would still refer to local
    // variables of a test that has ended.
    void TearDown() override {
        endAppListReceiving();
        UIImage::setApplicationIconProvider({});
    }

    // Making the picker already registers it as the receiver. The push goes through the source,
    // which has to be inside the navigation controller by then.
    std::shared_ptr<VLMAppListViewController> openPicker() {
        auto picker = VLMAppListViewController::make(*source);
        source->pushController(picker);
        return picker;
    }

    // Posting alone may leave the answer queued. Running the loop until it is idle means delivery
    // is over when this returns, so a test can check the rows at once.
    static void answer(const Dictionary& appList) {
        notify::DistributedNotificationCenter::defaultCenter().postNotification("lan.kavor.velmo.setapps",
                                                                                std::nullopt, appList, true);
        foundation::RunLoop::main().runUntilIdle();
    }

    // Every row as the table would show it, visible or not.
    static std::vector<Row> rows(VLMAppListViewController& picker) {
        UITableView& table = *picker.tableView();
        std::vector<Row> shown;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            // Asks the picker for the cell directly, because the table itself hands out only cells
            // that are on screen.
            auto cell = picker.cellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(row, 0));
            shown.push_back({cell->textLabel()->text(), cell->detailTextLabel()->text()});
        }
        return shown;
    }

    static UISearchBar& searchBar(VLMAppListViewController& picker) {
        return *picker.searchController()->searchBar();
    }

    // Declared first, so the device root, the in-process transport and the empty recorder are
    // ready before the screens exist, and are torn down after the fixture's own references to
    // them.
    prefs::testsupport::TestDevice device;
    std::shared_ptr<SourceScreen> source = std::make_shared<SourceScreen>();
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>(source);
};

TEST_F(AppPicker, IsBuiltWithItsSearchBarAndAnEmptyTableAndSendsOneRequest) {
    auto picker = openPicker();
    EXPECT_EQ(picker->title(), "Applications");
    EXPECT_EQ(picker->srcController(), source);
    // The receiver is set by making the picker, before any answer arrives.
    EXPECT_EQ(controller, picker);
    auto posts =
        foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindDistributedNotification);
    // The recorder was emptied when the device was made, so this counts what opening the picker
    // posted: a second request would make it 2.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "lan.kavor.velmo.getapps");

    UISearchController& search = *picker->searchController();
    EXPECT_EQ(picker->navigationItem().searchController().get(), &search);
    EXPECT_FALSE(picker->navigationItem().hidesSearchBarWhenScrolling());
    EXPECT_FALSE(search.obscuresBackgroundDuringPresentation());
    // With no separate results controller, matches appear in the picker's own table, which is why
    // the search must not obscure it.
    EXPECT_EQ(search.searchResultsController(), nullptr);
    EXPECT_EQ(search.delegate(), picker.get());
    EXPECT_EQ(search.searchBar()->delegate(), picker.get());
    EXPECT_EQ(search.searchBar()->placeholder(), "Search");

    UITableView& table = *picker->tableView();
    EXPECT_EQ(table.style(), UITableViewStyle::Grouped);
    EXPECT_EQ(table.superview(), picker->view().get());
    EXPECT_EQ(table.frame(), picker->view()->bounds());
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(table.titleForHeaderInSection(0), std::nullopt);
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
}

TEST_F(AppPicker, WithoutAnAcceptedAnswerItShowsNoRowsAndSearchingFindsNothing) {
    auto picker = openPicker();
    // An empty list and a list of a single entry are both turned down, and the direct call below
    // shows that this does not depend on the notification. A list of two entries is accepted, as
    // the answer during a search shows.
    answer({});
    answer({{"com.apple.mobilemail", "Mail"}});
    picker->recieveAppList({{"com.apple.mobilemail", "Mail"}});
    EXPECT_THAT(rows(*picker), IsEmpty());
    // "mail" would match the entry that was turned down, so a row here would mean that the list
    // had been kept after all.
    searchBar(*picker).userSetText("mail");
    EXPECT_THAT(rows(*picker), IsEmpty());
    EXPECT_TRUE(picker->fullAppList().empty());
}

TEST_F(AppPicker, RowsShowNameGreyIdentifierAndTheIconOfTheirOwnApplication) {
    // Keeps one image for each identifier, so that a cell's icon can be compared by pointer with
    // the one made for its application.
    std::map<std::string, std::shared_ptr<UIImage>> icons;
    UIImage::setApplicationIconProvider([&](const std::string& identifier, int format, double scale) {
        EXPECT_EQ(format, 0);
        EXPECT_EQ(scale, UIScreen::mainScreen().scale());
        auto& icon = icons[identifier];
        // The image is made on the first request and handed out again later. A new one each time
        // would fail the pointer comparison even for the right application.
        if (!icon)
            icon = UIImage::transparentImageWithSize({60, 60}, scale);
        return icon;
    });
    auto picker = openPicker();
    // Reads the picker's current rows each time it is called, so the same checks serve the full
    // list and the filtered one.
    auto expectOwnCells = [&] {
        UITableView& table = *picker->tableView();
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = picker->cellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(row, 0));
            // The identifiers run parallel to the rows, so the same index must lead to the text
            // and the icon of one application.
            const std::string& identifier = picker->identifiers().at(static_cast<std::size_t>(row));
            EXPECT_EQ(cell->style(), UITableViewCellStyle::Subtitle);
            EXPECT_EQ(cell->reuseIdentifier(), "ApplistCell");
            EXPECT_EQ(cell->detailTextLabel()->text(), identifier);
            EXPECT_EQ(cell->detailTextLabel()->textColor(), UIColor::grayColor());
            EXPECT_EQ(cell->imageView()->image(), icons.at(identifier)) << identifier;
        }
    };
    answer(installed);
    EXPECT_EQ(picker->fullAppList(), installed);
    EXPECT_EQ(picker->appList(), installed);
    EXPECT_THAT(rows(*picker), testing::ElementsAreArray(allRows));
    expectOwnCells();

    // App 9 and App 10 both match, each with its own identifier and icon.
    searchBar(*picker).userSetText("app");
    // Row 0 was "com.taobao.taobao4iphone" before the search and is "app.ten" now. A cell still
    // filled from the full list would show the wrong identifier and icon.
    EXPECT_THAT(picker->identifiers(), ElementsAre("app.ten", "app.nine"));
    expectOwnCells();
}

// The rows are expected in display order, sorted by name, and not in the key order that the index
// returns for a search.
struct SearchCase {
    const char* text;
    std::vector<Row> rows;
};

// Uses the parameter interface alone, because the fixture already derives from the test base class
// and must not inherit it twice.
class AppPickerSearch : public AppPicker, public testing::WithParamInterface<SearchCase> {};

TEST_P(AppPickerSearch, TypingShowsTheApplicationsWhoseNamesContainTheTextIgnoringCase) {
    auto picker = openPicker();
    answer(installed);
    searchBar(*picker).userSetText(GetParam().text);
    EXPECT_THAT(rows(*picker), testing::ElementsAreArray(GetParam().rows));
    // A search narrows only what is shown. The full list has to survive it, since later searches
    // and cancelling start from it.
    EXPECT_EQ(picker->fullAppList(), installed);
}

// "com.apple" matches an identifier but no name, so it shows nothing. The empty text brings back
// all rows in their sorted order.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppPickerSearch,
    testing::Values(SearchCase{"mail", {{"Mail", "com.apple.mobilemail"}, {"MAIL", "com.example.shout"}}},
                    SearchCase{"MAIL", {{"Mail", "com.apple.mobilemail"}, {"MAIL", "com.example.shout"}}},
                    SearchCase{"com.apple", {}},
                    SearchCase{"app", {{"App 10", "app.ten"}, {"App 9", "app.nine"}}},
                    SearchCase{"微", {{"微信", "com.tencent.xin"}}}, SearchCase{"", allRows}));

TEST_F(AppPicker, TheSearchBarEventsShowCancelSearchAtTheEndAndCancelRestoresTheFullSortedList) {
    auto picker = openPicker();
    answer(installed);
    UISearchBar& bar = searchBar(*picker);

    // Starting to edit is what brings up the cancel button; no text is needed for that.
    bar.userBeginEditing();
    EXPECT_TRUE(bar.showsCancelButton());
    bar.setText("app"); // not told to the delegate: the end of editing searches
    bar.userEndEditing();
    EXPECT_THAT(rows(*picker), ElementsAre(Row{"App 10", "app.ten"}, Row{"App 9", "app.nine"}));

    // Filters down to two rows first, so that cancelling has something to restore.
    bar.userSetText("mail");
    bar.userTapCancel();
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_FALSE(bar.isFirstResponder());
    EXPECT_THAT(rows(*picker), testing::ElementsAreArray(allRows));
    EXPECT_EQ(picker->appList(), installed);
}

TEST_F(AppPicker, AnAnswerDuringASearchShowsTheNewFullList) {
    auto picker = openPicker();
    answer(installed);
    searchBar(*picker).userSetText("mail");
    // Only "Mail" matches the text still in the search bar. "Notes" must be shown all the same,
    // because a new answer resets the rows to the full list and does not apply the search again.
    Dictionary updated{{"com.apple.mobilemail", "Mail"}, {"com.example.notes", "Notes"}};
    answer(updated);
    EXPECT_EQ(searchBar(*picker).text(), "mail");
    EXPECT_THAT(rows(*picker),
                ElementsAre(Row{"Mail", "com.apple.mobilemail"}, Row{"Notes", "com.example.notes"}));
    // The next keystroke searches the new list.
    searchBar(*picker).userSetText("no");
    EXPECT_THAT(rows(*picker), ElementsAre(Row{"Notes", "com.example.notes"}));
}

TEST_F(AppPicker, ASelectionCallsTheSourceOnceThenDeselectsAndClosesThePicker) {
    auto picker = openPicker();
    answer(installed);
    // Searching first gives row 1 a different meaning: it is "app.nine" among the matches but
    // "com.tencent.xin" in the full list, so a pick looked up in the wrong list is noticed.
    searchBar(*picker).userSetText("app");
    ASSERT_EQ(navigation->topViewController(), picker);

    EXPECT_TRUE(picker->tableView()->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
    // Exactly one element also rules out a second call for the same tap.
    EXPECT_THAT(source->picked, ElementsAre("app.nine"));
    EXPECT_EQ(picker->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(navigation->topViewController(), source);
    // Closed, it stays the receiver until another one is made.
    EXPECT_EQ(controller, picker);
}

TEST_F(AppPicker, GoingBackPicksNothing) {
    auto picker = openPicker();
    answer(installed);
    // Leaves through the back button with the list loaded, so a pick was possible and the empty
    // record means something.
    navigation->userTapBack();
    EXPECT_EQ(navigation->topViewController(), source);
    EXPECT_THAT(source->picked, IsEmpty());
}

TEST_F(AppPicker, AnAnswerAfterTheListScreenAndThenThePickerWereCreatedGoesToThePicker) {
    // The source registers first and the picker is made after it. The later registration replaces
    // the earlier one, so the answer reaches the picker alone.
    becomeAppListReceiver(source);
    auto picker = openPicker();
    answer(installed);
    EXPECT_THAT(source->lists, IsEmpty());
    EXPECT_EQ(picker->fullAppList(), installed);
}

TEST_F(AppPicker, RepeatedDeliveryOfTheSameListChangesNothing) {
    auto picker = openPicker();
    answer(installed);
    // The same list arrives three times, twice by notification and once by direct call. Rows added
    // to the old ones instead of replacing them would show up as duplicates.
    picker->recieveAppList(installed);
    answer(installed);
    EXPECT_THAT(rows(*picker), testing::ElementsAreArray(allRows));
}

TEST_F(AppPicker, CreatedByNameItIsTheReceiverAndPicksForTheSourceItIsGiven) {
    // A picker created by name is given no source, yet it becomes the receiver just as one from
    // make does.
    auto picker = std::dynamic_pointer_cast<VLMAppListViewController>(
        runtime::Runtime::create("VLMAppListViewController"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(controller, picker);
    EXPECT_TRUE(runtime::Runtime::isSubclass("VLMAppListViewController", "PSViewController"));
    // Set before the picker is shown and tapped, since the pick is reported to this source.
    picker->setSrcController(source);
    source->pushController(picker);
    answer(installed);
    // Row 0 of the full list is "淘宝", the first name in pinyin order, which gives the identifier
    // expected below.
    picker->tableView()->userSelectRow(NSIndexPath::indexPathForRow(0, 0));
    EXPECT_THAT(source->picked, ElementsAre("com.taobao.taobao4iphone"));
}

} // namespace
