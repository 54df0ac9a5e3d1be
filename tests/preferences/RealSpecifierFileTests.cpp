// Specifier files that other people wrote load as the Settings app would show them.

#include "PaneFixture.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/preferences/PSEditableTableCell.h"
#include "platform/preferences/PSSegmentTableCell.h"
#include "platform/preferences/PSSliderTableCell.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/uikit/UILabel.h"
#include "tests/support/RealFixtures.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>
#include <vector>

using preferences_test::RecordingPane;
using preferences_test::Screen;
using preferences_test::TemporaryBundle;

namespace {

// The error_code overload turns a folder that cannot be opened into an empty range instead of an
// exception, so the result is then an empty list, which the test below reports as a failure.
std::vector<std::filesystem::path> realSpecifierFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::realFixturesFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("specifier-") && name.ends_with(".plist")) {
            files.push_back(entry.path());
        }
    }
    // A directory iterator promises no order; sorting makes every run go through the files in the
    // same one.
    std::ranges::sort(files);
    return files;
}

// The framework's cell class for a row of that "cell" type without a "cellClass".
const std::type_info& expectedCellClass(const foundation::Dictionary& item) {
    const std::string type = item.string("cell").value_or("");
    // This check has to come before the type checks: a "PSSwitchCell" with a "cellClass" is
    // expected as a plain cell, not as a switch.
    if (item.contains("cellClass")) {
        return typeid(PSTableCell); // none of the files' classes exists here
    }
    if (type == "PSSwitchCell") {
        return typeid(PSSwitchTableCell);
    }
    if (type == "PSSliderCell") {
        return typeid(PSSliderTableCell);
    }
    if (type == "PSSegmentCell") {
        return typeid(PSSegmentTableCell);
    }
    if (type == "PSEditTextCell" || type == "PSSecureEditTextCell") {
        return typeid(PSEditableTableCell);
    }
    // Types not listed above, and an item without "cell", expect exactly PSTableCell; typeid
    // compares the dynamic class, so a subclass would not match.
    return typeid(PSTableCell);
}

// The rows the file's "items" describe: every dictionary that is not a group.
std::vector<foundation::Dictionary> rowItems(const std::filesystem::path& file) {
    std::vector<foundation::Dictionary> rows;
    const auto read = foundation::PropertyListFile::readHost(file);
    // A file without "items" gives no rows, which the caller's check for an empty list reports.
    for (const auto& item : read.dictionary.array("items").value_or(foundation::Array{})) {
        const auto entry = item.asDictionary();
        // An entry without "cell" compares unequal to the group type and therefore counts as a
        // row.
        if (entry && entry->string("cell") != "PSGroupCell") {
            rows.push_back(*entry);
        }
    }
    return rows;
}

TEST(RealSpecifierFileTest, EachFileShowsEveryRowItKnowsAndPlainRowsForUnknownCellClasses) {
    VELMO_REQUIRE_REAL_FIXTURES();
    const auto files = realSpecifierFiles();
    ASSERT_FALSE(files.empty()) << "the real fixture folder holds no specifier files";
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto items = rowItems(file);
        ASSERT_FALSE(items.empty()) << "the file should read as a dictionary with items";
        TemporaryBundle bundle;
        bundle.copyFile(file, "Real.plist");
        Screen<RecordingPane> screen(bundle.folder(), "Real");
        UITableView& table = screen.table();

        // Counts on across sections, because the items have no group entries: with sections of 2
        // and 3 rows, the second section starts at item 2.
        std::size_t shown = 0;
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row, ++shown) {
                // Stops before the index below would run past the items when the table shows too
                // many rows.
                ASSERT_LT(shown, items.size());
                const auto& item = items[shown];
                // Every row is built, visible or not, as scrolling would.
                auto cell = std::dynamic_pointer_cast<PSTableCell>(
                    screen.pane->cellForRowAtIndexPath(table, {section, row}));
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->textLabel()->text(), item.string("label").value_or(""));
                EXPECT_EQ(typeid(*cell), expectedCellClass(item)) << cell->textLabel()->text();
                // Selecting may open a further screen; the pop takes it off again, so that the
                // next row is selected on the pane.
                table.userSelectRow({section, row});
                screen.navigation->popViewControllerAnimated(false);
            }
        }
        // The check inside the loop catches surplus rows, this one catches missing rows.
        EXPECT_EQ(shown, items.size());
    }
}

} // namespace
