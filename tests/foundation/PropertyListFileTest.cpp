/*
 * Checks saving and loading of property list files by device path: what is written, when a save is
 * skipped, what happens to a file that cannot be read, and which form is chosen. The fixture looks
 * at the same file from two sides, through PropertyListFile and as raw bytes at its host path, so
 * a test can plant bytes or inspect the result without the code under test. The shared recorder is
 * cleared before each test, which lets the tests count write events to tell a real write from a
 * skipped one.
 */
#include "platform/foundation/PropertyListFile.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileIdentity.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListCache.h"
#include "platform/foundation/Recorder.h"
#include "tests/support/Plistlib.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// Goes through /User, while hostPath spells the same file under var/mobile. The tests that use
// both depend on the created layout leading one to the other.
constexpr const char* devicePath = "/User/Library/Preferences/lan.kavor.velmo.prefs.plist";

class PropertyListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DeviceRoot::createLayout(folder_.path()).ok());
        DeviceRoot::setCurrent(folder_.path());
        Recorder::shared().clear();
    }
    void TearDown() override { DeviceRoot::setCurrent(previous_); }

    fs::path hostPath() const {
        return folder_.path() / "var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist";
    }
    fs::path keptPath() const { return fs::path(hostPath()) += ".unreadable"; }

    void put(const fs::path& file, const std::string& bytes) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string bytesOf(const fs::path& file) const {
        // The limit is one byte above the largest readable list, so a file just over the size can
        // still be fetched. A failed read returns its message in angle brackets, which then
        // appears in the failing comparison.
        Result<std::string> bytes = FileSystem::read(file, PropertyList::maxBytes + 1);
        return bytes ? *bytes : "<" + bytes.error().message + ">";
    }

    // The keyword is not ASCII, so a round trip also shows that UTF-8 text survives.
    const Dictionary document{{"Enabled", Array{Dictionary{{"keyword", "广告"}, {"mode", "contains"}}}}};

private:
    testsupport::TemporaryFolder folder_;
    fs::path previous_ = DeviceRoot::current();
};

std::string xmlWithRoot(const std::string& root) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + root + "\n</plist>\n";
}

// Builds the given number of arrays inside each other under one key. A depth of 2 gives two
// opening and two closing tags within the dictionary.
std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t level = 0; level < depth; ++level)
        text += "<array>";
    for (std::size_t level = 0; level < depth; ++level)
        text += "</array>";
    return xmlWithRoot("<dict><key>deep</key>" + text + "</dict>");
}

TEST_F(PropertyListFileTest, WrittenDictionaryReadsBackEqualAndIsRecorded) {
    EXPECT_EQ(PropertyListFile::read(devicePath).status, PropertyListRead::Status::Missing);
    ASSERT_TRUE(PropertyListFile::write(devicePath, document).ok());

    PropertyListRead read = PropertyListFile::read(devicePath);
    ASSERT_TRUE(read.hasDictionary());
    EXPECT_EQ(read.dictionary, document);
    // Equal but separate: the caller may change what it read without touching the written
    // document.
    EXPECT_FALSE(read.dictionary.isSameObject(document));
    EXPECT_TRUE(bytesOf(hostPath()).starts_with("<?xml"));
    EXPECT_FALSE(fs::exists(keptPath())) << "a readable file needs no copy";

    std::vector<RecordedEvent> writes = Recorder::shared().eventsOfKind(Recorder::kindFileWritten);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].name, devicePath);
}

TEST_F(PropertyListFileTest, ASaveThatWouldChangeNothingLeavesTheFileAlone) {
    auto writes = [] { return Recorder::shared().eventsOfKind(Recorder::kindFileWritten).size(); };
    ASSERT_TRUE(PropertyListFile::write(devicePath, document).ok());
    // Taken after the first write, as the state that the skipped saves below must leave unchanged.
    const std::optional<FileIdentity> identity = FileIdentity::ofPath(hostPath());
    const std::string written = bytesOf(hostPath());

    // What a screen saves as it leaves: what it read, or an equal tree built anew.
    PropertyListRead read = PropertyListFile::read(devicePath);
    ASSERT_TRUE(PropertyListFile::write(devicePath, read.dictionary).ok());
    ASSERT_TRUE(PropertyListFile::write(devicePath, document.deepCopy()).ok());
    ASSERT_TRUE(PropertyListFile::setValue(devicePath, "Enabled", *document.find("Enabled")).ok());
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(bytesOf(hostPath()), written);
    EXPECT_EQ(FileIdentity::ofPath(hostPath()), identity) << "not even replaced";

    // An integer is not a real, though they compare equal.
    ASSERT_TRUE(PropertyListFile::setValue(devicePath, "size", 1).ok());
    // The two sets count as two writes, from 1 to 3. Were the types ignored, the second would be
    // skipped as equal and the file would keep an integer.
    ASSERT_TRUE(PropertyListFile::setValue(devicePath, "size", 1.0).ok());
    EXPECT_EQ(writes(), 3u);
    EXPECT_EQ(PropertyListFile::read(devicePath).dictionary.find("size")->type(), Value::Type::Real);

    // The file as another writer left it, or no file at all, is what a save compares with.
    const Dictionary mine = PropertyListFile::read(devicePath).dictionary;
    // Goes around PropertyListFile, so what was last saved no longer matches the file. Writing the
    // same tree again must then reach the disk, which makes the fourth write; the one after the
    // removal is the fifth.
    put(hostPath(), xmlWithRoot("<dict><key>theirs</key><true/></dict>"));
    ASSERT_TRUE(PropertyListFile::write(devicePath, mine).ok());
    EXPECT_EQ(PropertyListFile::read(devicePath).dictionary, mine);
    fs::remove(hostPath());
    ASSERT_TRUE(PropertyListFile::write(devicePath, mine).ok());
    EXPECT_EQ(writes(), 5u);
    EXPECT_TRUE(fs::exists(hostPath()));
}

// Files this process holds open that are no longer in any folder.
std::size_t openDeletedFiles() {
    std::size_t count = 0;
    // On Linux the link of an open descriptor whose file was removed ends with " (deleted)". An
    // entry that cannot be read gives an empty path through the error code, and is not counted.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string().ends_with(" (deleted)"))
            ++count;
    }
    return count;
}

TEST_F(PropertyListFileTest, ALargeFileReplacedInTheBackgroundIsReplacedAndLetGo) {
    PropertyListCache::shared().confirmInBackground();
    Array rules;
    // Passing 1 MiB takes about 53 bytes a rule. The tags, keys and the word "contains" alone come
    // to 75, so 20000 rules are enough.
    for (int index = 0; index < 20000; ++index)
        rules.append(Dictionary{{"keyword", "rule " + std::to_string(index)}, {"mode", "contains"}});
    // The process may already hold such files for other reasons, so the end is compared with this
    // count and not with zero.
    const std::size_t heldBefore = openDeletedFiles();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Changes one rule in each round, because a save equal to the file would be skipped and
        // replace nothing. The first round creates the file; the next two replace it.
        rules.set(0, Dictionary{{"keyword", "round " + std::to_string(round)}});
        ASSERT_TRUE(PropertyListFile::setValue(devicePath, "Enabled", rules).ok());
        ASSERT_GT(fs::file_size(hostPath()), std::uintmax_t{1} << 20) << "large enough to be let go later";
        // Parsed before the queue is drained: the new contents must be in place when setValue
        // returns, and just the letting go may come later.
        EXPECT_EQ(*PropertyList::parse(bytesOf(hostPath()))->dictionaryIfAny()->find("Enabled"), rules);
    }
    // The replaced files are closed in the background, so they can be counted fairly only once
    // that work is done.
    DispatchQueue::global().drain();
    EXPECT_EQ(openDeletedFiles(), heldBefore) << "every replaced file is closed";
}

TEST_F(PropertyListFileTest, AWriteKeepsTheFileBeforeAndAfterOnlyWhenAskedAndWithinTheLimit) {
    // Takes the newest write event, so at least one write must have been recorded before it is
    // called.
    auto lastWrite = [] { return Recorder::shared().eventsOfKind(Recorder::kindFileWritten).back().details; };
    auto data = [](const std::string& text) {
        return Data{std::vector<std::uint8_t>(text.begin(), text.end())};
    };

    ASSERT_TRUE(PropertyListFile::write(devicePath, document).ok());
    EXPECT_TRUE(lastWrite().empty()) << "nobody asked for versions";

    Recorder::shared().setKeepsFileVersions(true);
    // Read before the next write, as these bytes are gone from the path afterwards.
    const std::string old = bytesOf(hostPath());
    const Dictionary changed{{"enabled", false}};
    ASSERT_TRUE(PropertyListFile::write(devicePath, changed).ok());
    Dictionary versions = lastWrite();
    EXPECT_EQ(versions.find("existed")->asBoolean(), true);
    EXPECT_EQ(*versions.find("before")->asData(), data(old));
    EXPECT_EQ(*versions.find("after")->asData(), data(bytesOf(hostPath())));

    // A new file has nothing before; a file over the limit keeps no bytes but says it existed.
    fs::remove(hostPath());
    // The same dictionary as before, yet not skipped, because there is no file left to equal it.
    ASSERT_TRUE(PropertyListFile::write(devicePath, changed).ok());
    EXPECT_EQ(lastWrite().find("existed")->asBoolean(), false);
    EXPECT_EQ(lastWrite().find("before"), nullptr);
    // The text alone fills the limit, and the surrounding tags push the file over it.
    put(hostPath(), xmlWithRoot("<dict><key>k</key><string>" + std::string(Recorder::fileVersionLimit, 'x') +
                                "</string></dict>"));
    ASSERT_TRUE(PropertyListFile::write(devicePath, changed).ok());
    EXPECT_EQ(lastWrite().find("existed")->asBoolean(), true);
    EXPECT_EQ(lastWrite().find("before"), nullptr);
    // The limit applies to each side by itself: the small new file is kept although the old one
    // was too large.
    EXPECT_NE(lastWrite().find("after"), nullptr);
    // The recorder is shared by the whole process, so the setting would otherwise carry over into
    // later tests.
    Recorder::shared().setKeepsFileVersions(false);
}

TEST_F(PropertyListFileTest, UnreadableFilesAreKeptBesideTheirReplacement) {
    const std::string valid = *PropertyList::serializeXML(document);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"root is an array", xmlWithRoot("<array><string>x</string></array>")},
        {"root is a string", xmlWithRoot("<string>x</string>")},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"not a property list", "\x01\x02 garbage {"},
        {"too deep", nested(PropertyList::maxDepth + 1)},
        {"empty", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // From the second case on, this replaces the good document left by the case before, and
        // the copy set aside then is still there. The check of the kept bytes therefore also shows
        // that a newer copy takes the place of an older one.
        put(hostPath(), test.bytes);
        EXPECT_EQ(PropertyListFile::read(devicePath).status, PropertyListRead::Status::Unreadable);
        ASSERT_TRUE(PropertyListFile::write(devicePath, document).ok());
        EXPECT_EQ(bytesOf(keptPath()), test.bytes) << "only the newest unreadable bytes are kept";
        EXPECT_EQ(PropertyListFile::read(devicePath).dictionary, document);
    }
}

TEST_F(PropertyListFileTest, OverSizeFileReadsAsUnreadableAndIsKept) {
    put(hostPath(), "x");
    // Extends the one-byte file with a hole to one byte over the limit.
    fs::resize_file(hostPath(), PropertyList::maxBytes + 1); // sparse, so cheap
    EXPECT_EQ(PropertyListFile::read(devicePath).status, PropertyListRead::Status::Unreadable);
    ASSERT_TRUE(PropertyListFile::write(devicePath, document).ok());
    // Compares the size alone, which avoids loading the whole kept file.
    EXPECT_EQ(fs::file_size(keptPath()), PropertyList::maxBytes + 1);
    EXPECT_TRUE(PropertyListFile::read(devicePath).hasDictionary());
}

// A text the XML form cannot carry (it can come in a binary file) would make the file
// unsavable: such a document is written in the binary form, every other one as XML.
TEST_F(PropertyListFileTest, ADocumentXmlCannotCarryIsWrittenInTheBinaryForm) {
    if (!testsupport::plistlibAvailable())
        GTEST_SKIP() << "python3 with plistlib is not installed";
    struct Case {
        const char* what;
        std::string text;
    };
    // The first literal is split in two because a hex escape takes in as many hex digits as
    // follow: "\x01b" would be the single character 0x1B. The other escapes spell U+FFFE and
    // U+FFFF as three UTF-8 bytes each.
    const Case cases[] = {
        {"a control character", "a\x01"
                                "b"},
        {"U+FFFE", "a\xEF\xBF\xBE"},
        {"U+FFFF in a key", "\xEF\xBF\xBF"},
        {"a bell", "bell \x07"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The text stands both as a value deep in the tree and as a key at the top, so either
        // place must lead to the binary form.
        Dictionary holding{{"Enabled", Array{Dictionary{{"keyword", test.text}}}}, {test.text, 1}};
        // Cleared in each round so that the count below covers this write alone; trying XML first
        // must not leave an event of its own.
        Recorder::shared().clear();
        ASSERT_TRUE(PropertyListFile::write(devicePath, holding).ok());
        EXPECT_TRUE(bytesOf(hostPath()).starts_with("bplist00"));
        EXPECT_EQ(PropertyListFile::read(devicePath).dictionary, holding);
        EXPECT_EQ(Recorder::shared().eventsOfKind(Recorder::kindFileWritten).size(), 1u);
        // A second, unrelated reader: an error that the writer and the parser here had in common
        // would pass the round trip above but not this.
        std::optional<nlohmann::json> independent = testsupport::readWithPlistlib(hostPath());
        ASSERT_TRUE(independent) << "plistlib cannot read the file";
        EXPECT_EQ((*independent)["Enabled"][0]["keyword"], test.text);
        EXPECT_EQ((*independent)[test.text], 1);

        ASSERT_TRUE(PropertyListFile::write(devicePath, document).ok());
        EXPECT_TRUE(bytesOf(hostPath()).starts_with("<?xml")) << "a document XML carries goes back to XML";
        // The binary file was readable, so replacing it is an ordinary save and nothing is set
        // aside.
        EXPECT_FALSE(fs::exists(keptPath()));
    }
}

TEST_F(PropertyListFileTest, RelativeDevicePathIsNeitherReadNorWritten) {
    // A path without its leading slash names no file on the device, so it reads as missing, not as
    // unreadable.
    EXPECT_EQ(PropertyListFile::read("var/mobile/x.plist").status, PropertyListRead::Status::Missing);
    EXPECT_FALSE(PropertyListFile::write("var/mobile/x.plist", document).ok());
}

TEST_F(PropertyListFileTest, AFolderInTheWayIsUnreadableAndTheWriteFails) {
    // Creates a folder with the property list's own name, not just its parent folders.
    fs::create_directories(hostPath());
    EXPECT_EQ(PropertyListFile::read(devicePath).status, PropertyListRead::Status::Unreadable);
    EXPECT_FALSE(PropertyListFile::write(devicePath, document).ok());
    // Unlike a file that cannot be parsed, the folder is not moved out of the way.
    EXPECT_TRUE(fs::is_directory(hostPath()));
}

} // namespace
