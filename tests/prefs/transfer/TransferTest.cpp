// The settings transfer of the root pane: export through the share sheet, and the three
// import sources (a picked document, the preset server, the preset notification), each
// ending on the import selection screen.

#include "hosts/device/PresetServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UISwitch.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/root/SettingsTransfer.h"
#include "tests/prefs/transfer/ImportScreens.h"
#include "tests/prefs/transfer/RootPaneScreen.h"
#include "tests/support/FileSizeLimit.h"

#include <gmock/gmock.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::FileSystem;
using namespace prefs::testsupport;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Shared by the tests that need importable content: one rule for com.a and an empty Disabled list.
// They compare an import screen's plist() with it by value, so changing it changes what those
// tests expect.
const Dictionary preset{{"Enabled", Array{rule("com.a", {"preset"})}}, {"Disabled", Array()}};

// Adds raw byte access to device files, so that tests can plant contents no property list writer
// would produce and compare files byte for byte.
class Transfer : public RootPaneScreen {
protected:
    // Calls such as std::filesystem::exists know nothing of the device's root, so a device path
    // must pass through here first.
    std::filesystem::path hostPath(std::string_view devicePath) const { return device.hostPath(devicePath); }
    // A failed ASSERT here returns only from this helper: the test is marked failed but its body
    // carries on.
    void writeBytes(std::string_view devicePath, std::string_view bytes) const {
        ASSERT_TRUE(FileSystem::writeAtomically(hostPath(devicePath), bytes).ok());
    }
    std::string bytesOf(std::string_view devicePath) const {
        return FileSystem::read(hostPath(devicePath), 1 << 20).value();
    }
};

TEST_F(Transfer, ExportOnAPhoneSharesTheMainFileWithoutAnAnchor) {
    // The main file has to exist before the tap, otherwise export presents an alert instead of the
    // share sheet. The idiom is not set here because TearDown puts it back to Phone after each
    // test.
    writeBytes(FilterRuleStore::mainFilePath, *foundation::PropertyList::serializeXML(preset));
    tapRow("Export Settings");
    auto sheet = presentedAs<UIActivityViewController>();
    ASSERT_NE(sheet, nullptr);
    // The shared item is a URL built from the device path, not from the host path the bytes were
    // written to.
    EXPECT_THAT(sheet->activityItems(),
                ElementsAre("file:///var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist"));
    EXPECT_THAT(sheet->excludedActivityTypes(), IsEmpty());
    EXPECT_EQ(sheet->popoverPresentationController().sourceView(), nullptr);
}

TEST_F(Transfer, ExportOnATabletAnchorsThePopoverToThePaneAtTheTimeOfExport) {
    // The pane is already on screen as a phone's when the idiom changes, so the export has to look
    // at the idiom when the row is tapped. TearDown restores Phone.
    UIDevice::currentDevice().setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    pane->view()->setFrame({0, 0, 800, 600});
    writeBytes(FilterRuleStore::mainFilePath, *foundation::PropertyList::serializeXML(preset));
    tapRow("Export Settings");
    auto sheet = presentedAs<UIActivityViewController>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->popoverPresentationController().sourceView(), pane->view());
    // In the 800 by 600 frame set above, 400 is half the width and 150 a quarter of the height;
    // the zero size makes the anchor a point. A rectangle worked out before the frame was set
    // would not match.
    EXPECT_EQ(sheet->popoverPresentationController().sourceRect(), CGRect(400, 150, 0, 0));
}

// Before the main file exists the share sheet would offer a file that is not there.
TEST_F(Transfer, ExportBeforeTheMainFileExistsSaysThereIsNothingToExport) {
    tapRow("Export Settings");
    auto alert = presentedAs<UIAlertController>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Velmo");
    EXPECT_EQ(alert->message(), "There is nothing to export yet.");
    EXPECT_THAT(actionTitles(*alert), ElementsAre("OK"));
    // Closing the alert first means that the later presentedAs can only find what the second tap
    // presents.
    ASSERT_TRUE(alert->userChooseAction("OK"));

    // A change of any option creates the file; then it is offered.
    cellOf<PSSwitchTableCell>(*pane, "Enabled")->control()->userSetOn(false);
    tapRow("Export Settings");
    EXPECT_NE(presentedAs<UIActivityViewController>(), nullptr);
}

TEST_F(Transfer, ImportOffersThePropertyListPickerWithThePaneAsDelegate) {
    tapRow("Import Settings");
    auto picker = presentedAs<UIDocumentPickerViewController>();
    ASSERT_NE(picker, nullptr);
    EXPECT_THAT(picker->documentTypes(), ElementsAre("com.apple.property-list"));
    EXPECT_EQ(picker->documentPickerMode(), UIDocumentPickerMode::Import);
    // The delegate is the way the picked URLs come back to the pane, so without it a pick would
    // import nothing.
    EXPECT_EQ(picker->delegate(), pane.get());

    picker->userCancel();
    EXPECT_EQ(top(), pane);
}

TEST_F(Transfer, PickingSeveralDocumentsImportsOnlyTheFirst) {
    const std::string first = "/var/mobile/Documents/first.plist";
    const std::string second = "/var/mobile/Documents/second.plist";
    // PropertyListFile takes the device path as it is, unlike FileSystem in writeBytes, which is
    // given the host path.
    ASSERT_TRUE(foundation::PropertyListFile::write(first, preset).ok());
    // The second file names com.b, so importing the wrong document or merging the two would show
    // in the comparison with preset.
    ASSERT_TRUE(
        foundation::PropertyListFile::write(second, Dictionary{{"Enabled", Array{rule("com.b", {})}}}).ok());
    tapRow("Import Settings");
    presentedAs<UIDocumentPickerViewController>()->userPickDocuments({"file://" + first, "file://" + second});

    auto screen = importScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->plist(), preset);
    EXPECT_EQ(presented(), nullptr);
}

// A document with nothing to import says so at once and changes nothing; the picker's
// copy in the inbox goes either way.
TEST_F(Transfer, APickedDocumentWithNoRulesToImportSaysSoAndChangesNothing) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each entry is unusable for its own reason: a dictionary with items but no sectionID, a bare
    // string among the rules, and a string where the Disabled list belongs.
    const std::string withoutRules = *foundation::PropertyList::serializeXML(
        Dictionary{{"Enabled", Array{Dictionary{{"items", Array()}}, "stray"}}, {"Disabled", "not a list"}});
    // The cases fail at different depths: bytes that do not parse, a root that is an array, a
    // dictionary without rule lists, and lists without a usable rule. The lowercase "enabled" in
    // the fourth is a different key from "Enabled", which holds rules.
    const std::vector<Case> cases{
        {"not a property list", "just some text, no plist"},
        {"an empty file", ""},
        {"a root that is no dictionary", "(one, two)"},
        {"a dictionary without rules",
         *foundation::PropertyList::serializeXML(Dictionary{{"enabled", true}})},
        {"rules without a sectionID", withoutRules},
    };
    // The main file starts with a rule of its own, so that both a lost rule and an added one
    // change the bytes compared after every case.
    const std::string mainBytes = *foundation::PropertyList::serializeXML(
        Dictionary{{"Enabled", Array{rule("com.a", {"mine"})}}, {"Disabled", Array()}});
    writeBytes(FilterRuleStore::mainFilePath, mainBytes);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Each round uses the same inbox path, and the check at the end of the round shows that
        // the copy has gone before the next one is written.
        const std::string copy = std::string(UIDocumentPickerViewController::importInbox) + "/upload-1.plist";
        writeBytes(copy, test.bytes);
        tapRow("Import Settings");
        presentedAs<UIDocumentPickerViewController>()->userPickDocuments({"file://" + copy});

        auto alert = presentedAs<UIAlertController>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Velmo");
        EXPECT_EQ(alert->message(), "This file holds no rules to import.");
        EXPECT_EQ(top(), pane) << "no import screen";
        // The alert is dismissed before the next round, so that round cannot mistake it for its
        // own.
        ASSERT_TRUE(alert->userChooseAction("OK"));
        EXPECT_EQ(bytesOf(FilterRuleStore::mainFilePath), mainBytes);
        EXPECT_FALSE(std::filesystem::exists(hostPath(copy)));
    }
}

TEST_F(Transfer, TheNothingToImportMessageIsInTheDevicesLanguage) {
    // The preferred language is set through a static call and outlives the test. It is put back
    // before the first ASSERT that could return early, so a failure cannot leave later tests in
    // Chinese. The message is compared after the reset, so its text must have been fixed when the
    // alert was made.
    foundation::Bundle::setPreferredLanguage("zh-Hans");
    postPreset(Dictionary{{"unrelated", 1}});
    auto alert = presentedAs<UIAlertController>();
    foundation::Bundle::setPreferredLanguage("en");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "此文件中没有可导入的规则。");
    EXPECT_EQ(top(), pane);
}

// The picker hands over copies in the app's inbox: they go once read, so picks do not
// pile up there; a document picked from elsewhere is the user's and stays.
TEST_F(Transfer, PickedCopiesInTheInboxAreRemovedOnceRead) {
    const std::string copy = std::string(UIDocumentPickerViewController::importInbox) + "/upload-2.plist";
    const std::string own = "/var/mobile/Documents/own.plist";
    for (const std::string& path : {copy, own})
        writeBytes(path, *foundation::PropertyList::serializeXML(preset));
    tapRow("Import Settings");
    // The inbox copy comes first because only the first picked document is imported.
    presentedAs<UIDocumentPickerViewController>()->userPickDocuments({"file://" + copy, "file://" + own});
    ASSERT_NE(importScreen(), nullptr);
    EXPECT_EQ(importScreen()->plist(), preset);
    EXPECT_FALSE(std::filesystem::exists(hostPath(copy)));
    EXPECT_TRUE(std::filesystem::exists(hostPath(own)));
}

// Needs the installed bundle but neither the app nor the pane, hence a plain TEST.
// ImportFromServer covers a bundle that names an address.
TEST(PresetAddress, IsTheLoopbackOnPort88UnlessTheBundleNamesOne) {
    TestDevice device;
    device.installBundle();
    EXPECT_EQ(settingstransfer::presetAddress(), "http://127.0.0.1:88/lan.kavor.velmo.prefs.plist");
}

// Runs the import against a real server on this machine that serves one device file. Tests change
// the answer by rewriting that file while the server runs.
class ImportFromServer : public Transfer {
protected:
    void SetUp() override {
        // The order matters: the base installs the bundle whose Info.plist is rewritten below, and
        // the server's address is known only once it has started, since port 0 asks for any free
        // one. The pane is already showing by then, so the address has to be looked up when the
        // row is tapped.
        Transfer::SetUp();
        writeBytes("/var/mobile/Documents/served.plist", "");
        auto started = device::PresetServer::start(hostPath("/var/mobile/Documents/served.plist"), 0);
        ASSERT_TRUE(started.ok()) << started.error().message;
        server = std::move(*started);
        pointBundleAt(server->address());
    }
    // The build's setting, as the installed bundle's Info.plist carries it.
    void pointBundleAt(const std::string& address) const {
        const std::string info = "/Library/PreferenceBundles/VelmoPrefs.bundle/Info.plist";
        // Reads the whole Info.plist and sets one key, so the bundle's other settings survive the
        // rewrite.
        Dictionary settings = foundation::PropertyListFile::read(info).dictionary;
        settings.set(settingstransfer::presetAddressKey, address);
        ASSERT_TRUE(foundation::PropertyListFile::write(info, settings).ok());
    }
    void serve(std::string_view bytes) const { writeBytes("/var/mobile/Documents/served.plist", bytes); }

    // Resetting it stops the server, which is how a test makes the download fail. As a member of
    // the derived class it is destroyed before the base's device, whose file it serves.
    std::unique_ptr<device::PresetServer> server;
};

TEST_F(ImportFromServer, ADownloadedPresetIsKeptAsItCameAndImported) {
    // Written by hand without an XML declaration, so that a copy parsed and serialized again would
    // be likely to differ from these bytes.
    std::string body = "<plist version=\"1.0\"><dict><key>Enabled</key><array><dict><key>sectionID</key>"
                       "<string>com.a</string></dict></array></dict></plist>";
    serve(body);
    tapRow("Import from Server");
    EXPECT_EQ(bytesOf(settingstransfer::presetCopyPath), body);
    auto screen = importScreen();
    ASSERT_NE(screen, nullptr);
    // The import screen gets the dictionary as served: no items key and no Disabled list are
    // filled in.
    EXPECT_EQ(screen->plist(), (Dictionary{{"Enabled", Array{Dictionary{{"sectionID", "com.a"}}}}}));
}

TEST_F(ImportFromServer, AFailedDownloadShowsTheAlertAndKeepsThePresetCopy) {
    writeBytes(settingstransfer::presetCopyPath, "previous preset");
    std::string address = server->address();
    // The bundle still names the address of the stopped server, so the tap finds nothing listening
    // there.
    server.reset();
    tapRow("Import from Server");

    auto alert = presentedAs<UIAlertController>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Velmo");
    EXPECT_EQ(alert->message(), "Could not connect to the server. Please try again later.");
    EXPECT_THAT(actionTitles(*alert), ElementsAre("OK"));
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::Destructive);
    EXPECT_EQ(top(), pane);
    EXPECT_EQ(bytesOf(settingstransfer::presetCopyPath), "previous preset");

    ASSERT_TRUE(alert->userChooseAction("OK"));
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(top(), pane);
}

TEST_F(ImportFromServer, ABodyThatIsNoDictionaryReplacesTheCopyAndSaysThereIsNothingToImport) {
    writeBytes(settingstransfer::presetCopyPath, "previous preset");
    serve("<html>maintenance</html>");
    tapRow("Import from Server");
    // Unlike a failed download, a completed one replaces the copy even when its body turns out to
    // hold nothing to import.
    EXPECT_EQ(bytesOf(settingstransfer::presetCopyPath), "<html>maintenance</html>");
    auto alert = presentedAs<UIAlertController>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "This file holds no rules to import.");
    EXPECT_EQ(top(), pane);
}

// The bytes just downloaded are imported, never the older copy a failed write left.
TEST_F(ImportFromServer, AFailedWriteOfThePresetCopyImportsTheDownloadedPreset) {
    const std::string stale =
        *foundation::PropertyList::serializeXML(Dictionary{{"Enabled", Array{rule("com.b", {"stale"})}}});
    writeBytes(settingstransfer::presetCopyPath, stale);
    const std::string served = *foundation::PropertyList::serializeXML(preset);
    serve(served);
    {
        ::testsupport::FileSizeLimit limit(served.size() - 1);
        // The limit is one byte less than the served preset, so the copy cannot be written whole.
        // The block lifts the limit right after the tap, before the checks below.
        tapRow("Import from Server");
    }
    // The older copy must survive whole, neither cut short nor emptied by the failed write.
    EXPECT_EQ(bytesOf(settingstransfer::presetCopyPath), stale);
    auto screen = importScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->plist(), preset);
}

TEST_F(Transfer, APresetNotificationWhileThePaneShowsOpensTheImportScreenWithACopy) {
    postPreset(preset);
    auto screen = importScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->plist(), preset);
    // Equal contents are not enough: the screen needs a dictionary of its own, so that changes to
    // it cannot reach the one the sender posted.
    EXPECT_FALSE(screen->plist()->isSameObject(preset));
}

TEST_F(Transfer, APresetNotificationWhileThePaneIsCoveredIsLost) {
    tapRow("Banners");
    auto covering = top();
    ASSERT_NE(covering, pane);
    postPreset(preset);
    // postPreset has already run the loop until idle, so the notification had its chance to be
    // delivered.
    EXPECT_EQ(top(), covering);

    // Back on the pane it still does not listen until its rows are built again.
    pane->navigationController()->userTapBack();
    postPreset(preset);
    // This also shows that the first preset was not held back to open once the pane returned.
    EXPECT_EQ(top(), pane);
}

TEST_F(Transfer, ImportingAPickedFileByAppendChangesTheMainFile) {
    ASSERT_TRUE(foundation::PropertyListFile::write(FilterRuleStore::mainFilePath,
                                                    Dictionary{{"Enabled", Array{rule("com.a", {"mine"})}}})
                    .ok());
    ASSERT_TRUE(foundation::PropertyListFile::write("/var/mobile/Documents/picked.plist", preset).ok());
    tapRow("Import Settings");
    presentedAs<UIDocumentPickerViewController>()->userPickDocuments(
        {"file:///var/mobile/Documents/picked.plist"});
    auto screen = importScreen();
    ASSERT_NE(screen, nullptr);
    // The test posts the list of installed apps itself, and only once the import screen is up to
    // receive it; the loop must then run so that the list arrives before the button is tapped.
    notify::DistributedNotificationCenter::defaultCenter().postNotification(
        "lan.kavor.velmo.setapps", std::nullopt, installedApps, true);
    foundation::RunLoop::main().runUntilIdle();

    // The title view has to be a button: the cast to a reference throws for any other kind of
    // view, which fails the test.
    dynamic_cast<UIButton&>(*screen->navigationItem().titleView()).userTap();
    ASSERT_TRUE(presentedAs<UIAlertController>()->userChooseAction("Append"));
    // A second alert follows the choice of Append, and its OK returns to the pane.
    ASSERT_TRUE(presentedAs<UIAlertController>()->userChooseAction("OK"));
    EXPECT_EQ(top(), pane);
    auto merged = foundation::PropertyListFile::read(FilterRuleStore::mainFilePath).dictionary;
    // Both files have a rule for com.a, so Append joins them into one: the item already there,
    // "mine", comes first and the imported "preset" after it.
    EXPECT_THAT(summary(merged.array("Enabled")), ElementsAre("com.a:mine,preset"));
}

} // namespace
