// The preference store: every change of a value row lands in its domain file, keeping
// the file's other keys, and is then told of in a fixed order.

#include "platform/foundation/Recorder.h"
#include "platform/preferences/PSEditableTableCell.h"
#include "platform/preferences/PSSegmentTableCell.h"
#include "platform/preferences/PSSliderTableCell.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/TestPane.h"

#include <fstream>
#include <functional>
#include <sstream>

using foundation::Array;
using foundation::Dictionary;
using foundation::RecordedEvent;
using foundation::Recorder;
using foundation::Value;
using namespace prefs::testsupport;

namespace {

constexpr const char* domain = "test.velmo.store";
// A second domain, for rows that share a key with the first or need a domain whose file does not
// exist yet.
constexpr const char* otherDomain = "test.velmo.other";
// The device path, in the form in which the recorder names a written file.
const std::string domainFile = std::string("/User/Library/Preferences/") + domain + ".plist";

// Each row posts a notification named after its key, so "level" gives "test.velmo/level" and a
// test can tell from the name which row wrote.
Dictionary valueRow(const char* cell, const char* label, const char* key, Value fallback,
                    const char* rowDomain = domain) {
    return Dictionary{{"cell", cell},
                      {"label", label},
                      {"key", key},
                      {"defaults", rowDomain},
                      {"default", std::move(fallback)},
                      {"PostNotification", std::string("test.velmo/") + key}};
}

// Titles are the values in decimal, 1520 becoming "1520", which is the label by which choose()
// later finds the entry on the list screen.
Dictionary withChoices(Dictionary row, Array values) {
    row.set("validValues", values);
    Array titles;
    for (const Value& value : values)
        titles.append(std::to_string(value.integerValue()));
    row.set("validTitles", titles);
    return row;
}

// One row for each kind of value cell, followed by rows for special cases: a key shared by two
// domains, a respring question, a row without a key, and a domain that is no valid name.
Array storeRows() {
    Dictionary level = valueRow("PSSliderCell", "Level", "level", 5);
    // The tests set values up to 9, which this range has to admit.
    level.set("max", 10);
    Dictionary sound = withChoices(valueRow("PSLinkListCell", "Sound", "vibrate", 1104), Array{1104, 1520});
    // Names the screen that selecting the row opens; choose() depends on it being a list
    // controller.
    sound.set("detail", "PSListItemsController");
    Dictionary restart = valueRow("PSSwitchCell", "Restart", "restart", false);
    // The value is false, yet the row is expected to ask for a respring: the presence of the key
    // decides, not its value.
    restart.set("needRespring", false);
    // Built by hand because valueRow always adds a key; this row also lacks a default and a
    // notification.
    Dictionary keyless{{"cell", "PSSegmentCell"}, {"label", "Keyless"}, {"defaults", domain}};
    keyless = withChoices(keyless, Array{0, 1});
    return Array{
        Dictionary{{"cell", "PSGroupCell"}, {"label", "Values"}},
        valueRow("PSSwitchCell", "Flag", "flag", true),
        valueRow("PSSwitchCell", "Flag Elsewhere", "flag", true, otherDomain),
        level,
        withChoices(valueRow("PSSegmentCell", "Position", "position", 0), Array{0, 1}),
        sound,
        valueRow("PSEditTextCell", "Background", "customBackgroundColor", "#000000"),
        valueRow("PSEditTextCell", "Lock Background", "lsCustomBackgroundColor", "#000000", otherDomain),
        restart,
        keyless,
        withChoices(valueRow("PSSegmentCell", "Escaping", "escaping", 0, "../escaping"), Array{0, 1}),
    };
}

// Events of the kinds a write reports, oldest first.
std::vector<RecordedEvent> writeEvents() {
    std::vector<RecordedEvent> events;
    for (const RecordedEvent& event : Recorder::shared().events()) {
        // Sounds and spawned processes are left out because they depend on the kind of row;
        // without them a write has the same first and last event for each row.
        if (event.kind != Recorder::kindSound && event.kind != Recorder::kindProcessSpawned)
            events.push_back(event);
    }
    return events;
}

// The recorder names a sound by its number as text, so the tests compare with strings such as
// "1519".
std::vector<std::string> soundsPlayed() {
    std::vector<std::string> sounds;
    for (const RecordedEvent& event : Recorder::shared().eventsOfKind(Recorder::kindSound))
        sounds.push_back(event.name);
    return sounds;
}

class PreferenceStoreTest : public TestPaneFixture {
public:
    void SetUp() override {
        // Has to run first, since the device and the pane used below come from the base fixture.
        TestPaneFixture::SetUp();
        // A key that no row owns; it survives a write only if the store merges into the existing
        // file.
        device.writeDomainFile(domain, Dictionary{{"other", "kept"}});
        open(storeRows());
        // Comes last, so that events from the setup do not count and each test starts from an
        // empty record.
        Recorder::shared().clear();
    }

    // Reads the file and not the pane, so a row's default cannot pass for a stored value: a key
    // that was never written gives nullopt here.
    std::optional<Value> stored(const char* key, const char* inDomain = domain) const {
        auto read = device.domainFile(inDomain);
        const Value* value = read.dictionary.find(key);
        // The pointer leads into the local read result, so the value is copied out before that
        // goes away.
        return value ? std::optional(*value) : std::nullopt;
    }

    // Opens the list row's screen, chooses a title there and comes back.
    void choose(const char* label, const char* title) {
        // A failed ASSERT leaves just this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(pane->table()->userSelectRow(indexPathOf(*pane, label)));
        auto list =
            std::dynamic_pointer_cast<PSListController>(pane->navigationController()->topViewController());
        // If no screen was opened, the top controller is the pane itself, which is a list
        // controller too and passes the cast; hence the comparison.
        ASSERT_TRUE(list && list != pane) << label << " opened no list screen";
        list->table()->layoutIfNeeded();
        ASSERT_TRUE(list->table()->userSelectRow(indexPathOf(*list, title)));
        // Brings the pane back to the top, so that the next change finds its rows on screen.
        pane->navigationController()->userTapBack();
    }

    // Skips the cell and calls the pane's setter directly, for tests that care about the store and
    // not about the control.
    void change(const char* label, const Value& value) {
        pane->setPreferenceValue(value, specifierNamed(*pane, label));
    }
};

struct UserChange {
    const char* label;
    const char* key;
    // Takes the fixture as an argument, so the table of changes needs no captures.
    std::function<void(PreferenceStoreTest&)> perform;
    Value expected;
};

} // namespace

// Drives each row through its own control and then checks the file, the untouched key and the
// order of events. All five rows write to the same domain, so the values add up in one file.
TEST_F(PreferenceStoreTest, EveryValueCellWritesItsDomainFileThenPostsItsNotification) {
    const std::vector<UserChange> changes{
        {"Flag", "flag",
         [](auto& test) { cellOf<PSSwitchTableCell>(*test.pane, "Flag")->control()->userSetOn(false); },
         false},
        {"Level", "level",
         [](auto& test) { cellOf<PSSliderTableCell>(*test.pane, "Level")->control()->userSetValue(7.5); },
         7.5},
        {"Position", "position",
         [](auto& test) {
             // Segment index and stored value coincide here because the row's valid values are 0
             // and 1.
             cellOf<PSSegmentTableCell>(*test.pane, "Position")->control()->userSelectSegment(1);
         },
         1},
        {"Sound", "vibrate", [](auto& test) { test.choose("Sound", "1520"); }, 1520},
        {"Background", "customBackgroundColor",
         [](auto& test) {
             auto field = cellOf<PSEditableTableCell>(*test.pane, "Background")->control();
             // Types and then leaves the field, the two steps a person takes to finish an edit.
             field->userSetText("#112233");
             field->userEndEditing();
         },
         "#112233"},
    };
    for (const UserChange& change : changes) {
        SCOPED_TRACE(change.label);
        // Makes the first and last event below belong to this change alone.
        Recorder::shared().clear();
        change.perform(*this);

        EXPECT_EQ(stored(change.key), change.expected);
        EXPECT_EQ(stored("other"), Value("kept"));
        auto events = writeEvents();
        // A minimum and not an exact count, because a colour key can put a distributed
        // notification between the two events.
        ASSERT_GE(events.size(), 2u);
        // The file comes first, so whoever receives the notification already finds the new value
        // in it.
        EXPECT_EQ(events.front().kind, Recorder::kindFileWritten);
        EXPECT_EQ(events.front().name, domainFile);
        EXPECT_EQ(events.back().kind, Recorder::kindDarwinNotification);
        EXPECT_EQ(events.back().name, std::string("test.velmo/") + change.key);
    }
    // Every row's value is still there: each write kept the others.
    EXPECT_EQ(device.domainFile(domain).dictionary.size(), changes.size() + 1);
}

// Pins the full sequence of a colour change: file, distributed notification, Darwin notification,
// and nothing else.
TEST_F(PreferenceStoreTest, ColourKeysAnnounceTheirDomainBeforeTheDarwinNotification) {
    change("Lock Background", "#FF0000");

    auto events = writeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Recorder::kindFileWritten);
    EXPECT_EQ(events[1].kind, Recorder::kindDistributedNotification);
    EXPECT_EQ(events[1].name, "lan.kavor.prefs.userdefaults");
    // The whole dictionary is compared, so an extra key would fail; the domain is the row's own,
    // not that of the pane's other rows.
    EXPECT_EQ(
        events[1].details.dictionary("userInfo"),
        (Dictionary{{"key", "lsCustomBackgroundColor"}, {"value", "#FF0000"}, {"domain", otherDomain}}));
    // The notification was posted without an object, and the record then has no such entry at all.
    EXPECT_FALSE(events[1].details.contains("object"));
    EXPECT_EQ(events[2].kind, Recorder::kindDarwinNotification);
    EXPECT_EQ(events[2].name, "test.velmo/lsCustomBackgroundColor");

    // Any other key announces nothing.
    Recorder::shared().clear();
    change("Level", 2);
    EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindDistributedNotification).empty());
}

TEST_F(PreferenceStoreTest, OnlySegmentsAndTheVibrateRowPlayASound) {
    cellOf<PSSwitchTableCell>(*pane, "Flag")->control()->userSetOn(false);
    cellOf<PSSliderTableCell>(*pane, "Level")->control()->userSetValue(3);
    EXPECT_TRUE(soundsPlayed().empty());

    // A segment plays 1519 whatever value it stores; here that value is 1.
    cellOf<PSSegmentTableCell>(*pane, "Position")->control()->userSelectSegment(1);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"1519"});

    Recorder::shared().clear();
    // The list row with the key "vibrate" plays the chosen value itself, so choosing 1520 plays
    // 1520 and not the segments' 1519.
    choose("Sound", "1520");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"1520"});

    // A row without a key plays nothing, segment or not.
    Recorder::shared().clear();
    cellOf<PSSegmentTableCell>(*pane, "Keyless")->control()->userSelectSegment(1);
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(PreferenceStoreTest, StoredValuesWinOverDefaultsEvenWhenFalse) {
    // Both values differ from the rows' defaults, true and 5, so a lookup that took false or zero
    // for "not set" would show up.
    device.writeDomainFile(domain, Dictionary{{"flag", false}, {"level", 0}});
    // The same specifier serves both reads, so a value remembered in it would be caught as well.
    auto flag = specifierNamed(*pane, "Flag");
    EXPECT_EQ(pane->readPreferenceValue(flag), Value(false));
    EXPECT_EQ(pane->readPreferenceValue(specifierNamed(*pane, "Level")), Value(0));
    // No cache: a file written by someone else is seen at the next read.
    device.writeDomainFile(domain, Dictionary{});
    // The file is now empty, so the row falls back to its default, true.
    EXPECT_EQ(pane->readPreferenceValue(flag), Value(true));

    // A row without stored value and without default has no value.
    auto keyless = specifierNamed(*pane, "Keyless");
    EXPECT_EQ(pane->readPreferenceValue(keyless), std::nullopt);
}

TEST_F(PreferenceStoreTest, NeedRespringAsksAfterTheWriteAndCancelKeepsIt) {
    // The second pass sets a switch that is already on; it must still write, notify and ask,
    // though the value stays the same.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        // The same value twice: every change runs every step.
        cellOf<PSSwitchTableCell>(*pane, "Restart")->control()->userSetOn(true);

        EXPECT_EQ(stored("restart"), Value(true));
        // The recorder is not cleared between passes, so the count is 1 after the first and 2
        // after the second.
        EXPECT_EQ(Recorder::shared().eventsOfKind(Recorder::kindDarwinNotification).size(),
                  static_cast<std::size_t>(time + 1));
        auto alert = presentedAlert(*pane);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Apply");
        EXPECT_EQ(alert->message(), "Do you want to respring now?");
        EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::Alert);
        // An ASSERT, because the lines below index into the actions.
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "Respring");
        EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::Destructive);
        EXPECT_EQ(alert->actions()[1]->title(), "Cancel");
        EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyle::Cancel);

        // Also clears the way for the next pass, which has to find an alert of its own.
        ASSERT_TRUE(alert->userChooseAction("Cancel"));
        EXPECT_EQ(presentedAlert(*pane), nullptr);
        EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindProcessSpawned).empty());
        // The write came before the question, and cancelling does not take it back.
        EXPECT_EQ(stored("restart"), Value(true));
    }
    // Rows without "needRespring" ask nothing.
    change("Level", 4);
    EXPECT_EQ(presentedAlert(*pane), nullptr);
}

// A rejected domain stops the file from being written, but not the steps after it.
TEST_F(PreferenceStoreTest, DomainThatIsNoReverseDnsNameIsAFailedWrite) {
    cellOf<PSSegmentTableCell>(*pane, "Escaping")->control()->userSelectSegment(1);

    EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindFileWritten).empty());
    // Where the name would lead if it were pasted into the path:
    // "/User/Library/Preferences/../escaping.plist" comes down to this file, one folder up.
    EXPECT_FALSE(std::filesystem::exists(device.hostPath("/User/Library/escaping.plist")));
    // The segment was set to 1, but nothing was stored, so reading gives the default 0.
    EXPECT_EQ(pane->readPreferenceValue(specifierNamed(*pane, "Escaping")), Value(0));
    // What follows the file still happens.
    EXPECT_EQ(Recorder::shared().eventsOfKind(Recorder::kindDarwinNotification).size(), 1u);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"1519"});
}

TEST_F(PreferenceStoreTest, UnreadableDomainFileIsKeptBesideTheNewOne) {
    auto file = device.hostPath(domainFile);
    // Truncating replaces the seeded contents, and the temporary stream is closed at the end of
    // the statement, so the bytes are on disk before the change.
    std::ofstream(file, std::ios::trunc) << "not a property list";

    change("Level", 9);

    // An exact match: "other" is gone, since nothing could be taken over from a file that does not
    // parse.
    EXPECT_EQ(device.domainFile(domain).dictionary, (Dictionary{{"level", 9}}));
    // The old bytes stay under the full file name with the suffix added,
    // "test.velmo.store.plist.unreadable".
    std::ifstream kept(file.string() + ".unreadable");
    std::stringstream bytes;
    bytes << kept.rdbuf();
    EXPECT_EQ(bytes.str(), "not a property list");
}

TEST_F(PreferenceStoreTest, MissingDomainFileShowsDefaultsAndIsCreatedByTheFirstChange) {
    EXPECT_EQ(pane->readPreferenceValue(specifierNamed(*pane, "Lock Background")), Value("#000000"));
    // Reading a default must not create the file as a side effect.
    EXPECT_FALSE(device.domainFile(otherDomain).hasDictionary());

    change("Lock Background", "#123");

    // Holds the changed key alone; the default of the other row in this domain, "flag", is not
    // written along with it.
    EXPECT_EQ(device.domainFile(otherDomain).dictionary, (Dictionary{{"lsCustomBackgroundColor", "#123"}}));
}

TEST_F(PreferenceStoreTest, SameKeyInAnotherDomainIsIndependent) {
    change("Flag Elsewhere", false);

    EXPECT_EQ(stored("flag", otherDomain), Value(false));
    // The key is absent from the first domain, so the true read below is that row's default and
    // not a stored value.
    EXPECT_EQ(stored("flag"), std::nullopt);
    EXPECT_EQ(pane->readPreferenceValue(specifierNamed(*pane, "Flag")), Value(true));
}
