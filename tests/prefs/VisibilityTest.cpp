// Rows that "requires" a switch: collapsed to 0.01 points and clipped while it is off,
// expanded by a height update, never by a reload.

#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/uikit/UISwitch.h"
#include "prefs/framework/VLMSPSettingsController.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/TestPane.h"

using foundation::Array;
using foundation::Dictionary;
using foundation::Value;
using namespace prefs::testsupport;

namespace {

// The switch and slider rows below share this domain, so the fixture can seed a stored value by
// writing one file before the pane opens.
constexpr const char* domain = "test.velmo.visibility";
constexpr double collapsed = VLMSPSettingsController::collapsedRowHeight;
constexpr double expanded = 44;

Dictionary switchRow(const char* label, const char* key, bool fallback) {
    return Dictionary{{"cell", "PSSwitchCell"},
                      {"label", label},
                      {"key", key},
                      {"defaults", domain},
                      {"default", fallback}};
}

// Takes the row by value and returns the changed copy, so it can wrap any kind of row, group
// header included.
Dictionary requiring(Dictionary row, const char* key) {
    row.set("requires", key);
    return row;
}

// The rows cover each source a toggle entry can have: "master" has a stored value, "childA" and
// "defaulted" have only a default, and "grouped" and "nobodyHasThisKey" name no row's key.
// "Grandchild" depends on a row that is itself collapsed, and nothing requires "unrelated".
Array visibilityRows() {
    return Array{
        requiring(Dictionary{{"cell", "PSGroupCell"}, {"label", "Main"}}, "grouped"),
        switchRow("Master", "master", true),
        requiring(switchRow("Child A", "childA", true), "master"),
        requiring(
            Dictionary{
                {"cell", "PSSliderCell"}, {"label", "Child B"}, {"key", "childB"}, {"defaults", domain}},
            "master"),
        requiring(switchRow("Grandchild", "grandchild", true), "childA"),
        requiring(switchRow("Orphan", "orphan", true), "nobodyHasThisKey"),
        switchRow("Defaulted", "defaulted", false),
        requiring(switchRow("Follower", "follower", true), "defaulted"),
        switchRow("Unrelated", "unrelated", false),
    };
}

class VisibilityTest : public TestPaneFixture {
public:
    // The order matters: the base class prepares the device, the domain file is written next, and
    // only then is the pane opened, so its first layout already sees "master" off.
    void SetUp() override {
        TestPaneFixture::SetUp();
        // The master switch is stored off, against its default.
        device.writeDomainFile(domain, Dictionary{{"master", false}});
        open(visibilityRows());
    }

    // Works the cell's own control as a person would, so the pane learns of the change from the
    // cell and not from a direct write.
    void flip(const char* label, bool on) {
        cellOf<PSSwitchTableCell>(*pane, label)->control()->userSetOn(on);
    }
};

} // namespace

TEST_F(VisibilityTest, StoredOffCollapsesBothDependentsAndTheSwitchExpandsThemWithoutReload) {
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Master"), expanded);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child A"), collapsed);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child B"), collapsed);
    // Every displayed cell clips, so a collapsed row shows nothing.
    for (const auto& cell : pane->table()->visibleCells())
        EXPECT_TRUE(cell->clipsToBounds());

    // Taken after the first layout and the first height checks. A reload would ask for cells again
    // and raise the count, while a height update leaves it as it was.
    const int cellsBefore = pane->cellsMade;
    flip("Master", true);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child A"), expanded);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child B"), expanded);
    flip("Master", false);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child A"), collapsed);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child B"), collapsed);
    EXPECT_EQ(pane->cellsMade, cellsBefore);
    EXPECT_EQ(pane->requiredToggles()->find("master")->boolValue(), false);
}

TEST_F(VisibilityTest, ToggleEntriesComeFromStoredValuesDefaultsOrZero) {
    // There is one entry for each distinct required key, not for each dependent row: "master" is
    // required twice and listed once. Its stored false wins over its default true, and a key that
    // no row has gets the number 0.
    const Dictionary& toggles = *pane->requiredToggles();
    EXPECT_EQ(toggles, (Dictionary{{"grouped", 0},
                                   {"master", false},
                                   {"childA", true},
                                   {"nobodyHasThisKey", 0},
                                   {"defaulted", false}}));
    // A collapsed row keeps its value, so the row that requires it follows that value.
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Child A"), collapsed);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Grandchild"), expanded);
    // A dependent row whose switch has no stored value follows the switch's default.
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Follower"), collapsed);
    flip("Defaulted", true);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Follower"), expanded);
}

TEST_F(VisibilityTest, RequiresNamingNoKeyStaysCollapsed) {
    // Both switches that start off and have dependents are turned on, yet no switch carries the
    // key "Orphan" waits for, so its entry stays 0 and its row stays at the collapsed height.
    flip("Master", true);
    flip("Defaulted", true);
    EXPECT_DOUBLE_EQ(heightOf(*pane, "Orphan"), collapsed);
    EXPECT_EQ(*pane->requiredToggles()->find("nobodyHasThisKey"), Value(0));
}

TEST_F(VisibilityTest, RowNobodyRequiresLeavesTheTogglesAlone) {
    // A deep copy keeps the state from before the flip, even if the pane changes its dictionary in
    // place.
    const Dictionary before = pane->requiredToggles()->deepCopy();
    flip("Unrelated", true);
    EXPECT_EQ(*pane->requiredToggles(), before);
    EXPECT_FALSE(pane->requiredToggles()->contains("unrelated"));
}
