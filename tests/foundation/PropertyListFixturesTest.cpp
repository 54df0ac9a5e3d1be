// Property lists written by other people's tools, read from the shared fixture folder.

#include "platform/foundation/PropertyList.h"
#include "tests/support/RealFixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace foundation;

namespace {

// Binary mode leaves line ends and zero bytes as they are. A file that cannot be opened gives an
// empty string, which the callers notice when parsing or comparing.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// UTF-16 little-endian with its byte-order mark to UTF-8, enough for the one fixture
// in that form (the bundle code has its own conversion).
std::string utf8FromUtf16LittleEndian(std::string_view bytes) {
    std::u16string units;
    // Starts after the two bytes of the mark without checking them, so the caller must know the
    // encoding. The bound index + 1 leaves out an odd last byte instead of reading past the end.
    // Bytes EC 00 give the unit 0x00EC.
    for (std::size_t index = 2; index + 1 < bytes.size(); index += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[index]) |
                                              static_cast<unsigned char>(bytes[index + 1]) << 8));
    std::string text;
    for (char16_t unit : units) {
        if (unit < 0x80) {
            text.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            // Two bytes for units up to 0x7FF: 0xEC gives 0xC0 | 3 and 0x80 | 0x2C, that is C3 AC.
            text.push_back(static_cast<char>(0xC0 | unit >> 6));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            // Three bytes for the rest: 0x20AC gives E2 82 AC. Each unit is encoded by itself, so
            // the text must hold no surrogate pairs.
            text.push_back(static_cast<char>(0xE0 | unit >> 12));
            text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return text;
}

class PropertyListFixtures : public testsupport::RealFixtureTest {
protected:
    // An ASSERT cannot be used in a function that returns a value. A bad file is reported by name
    // here and the test goes on with an empty dictionary.
    static Dictionary read(const std::string& name) {
        std::optional<Value> value = PropertyList::parse(contentsOf(realFixture(name)));
        EXPECT_TRUE(value && value->isDictionary()) << name;
        return value && value->isDictionary() ? *value->asDictionary() : Dictionary();
    }

    // A missing list, an index past its end and an entry of another type all give an empty
    // dictionary, so the caller's comparison fails instead of the access.
    static Dictionary item(const Dictionary& file, std::size_t index) {
        std::optional<Array> items = file.array("items");
        return items && index < items->size() && items->at(index).isDictionary()
                   ? *items->at(index).asDictionary()
                   : Dictionary();
    }
};

} // namespace

TEST_F(PropertyListFixtures, EveryFileReadsAsADictionary) {
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::realFixturesFolder())) {
        std::string name = entry.path().filename().string();
        // The one entry in the folder that is not meant to be a property list.
        if (name == "SOURCES.md")
            continue;
        std::string bytes = contentsOf(entry.path());
        // FF FE is the UTF-16 little-endian byte-order mark. Those files are converted before
        // parsing, and the others go to the parser as they are.
        if (bytes.starts_with("\xFF\xFE"))
            bytes = utf8FromUtf16LittleEndian(bytes);
        std::optional<Value> value = PropertyList::parse(bytes);
        ASSERT_TRUE(value) << name;
        EXPECT_TRUE(value->isDictionary()) << name;
        // An empty dictionary would pass the type check, so a parser that lost the contents would
        // go unnoticed without this.
        EXPECT_FALSE(value->asDictionary()->empty()) << name;
    }
}

TEST_F(PropertyListFixtures, SpecifierFilesKeepTheirContents) {
    Dictionary multiSlide = read("specifier-multislide-openstep.plist");
    EXPECT_EQ(multiSlide.dictionary("entry")->string("cell"), "PSLinkCell");
    EXPECT_EQ(multiSlide.string("title"), "Multi-Slide");
    ASSERT_EQ(multiSlide.array("items")->size(), 8u);
    // The OpenStep form has no number type, so the digit comes back as text.
    EXPECT_EQ(item(multiSlide, 1).string("isController"), "1");
    EXPECT_TRUE(item(multiSlide, 7).string("footerText")->ends_with(":P}"));

    Dictionary veency = read("specifier-veency-settings-gnustep-dtd.plist");
    EXPECT_EQ(veency.dictionary("entry")->string("label"), "Veency");
    EXPECT_EQ(item(veency, 0).string("cell"), "PSGroupCell");

    Dictionary proSwitcher = read("specifier-proswitcher-entry-and-items.plist");
    // Held in a variable because, before C++23, a loop over the dereferenced temporary would walk
    // an array whose optional is already destroyed.
    std::optional<Array> proSwitcherItems = proSwitcher.array("items");
    ASSERT_TRUE(proSwitcherItems);
    for (const Value& entry : *proSwitcherItems)
        EXPECT_TRUE(entry.isDictionary()); // The commented-out dictionaries stay out.

    Dictionary cephei = read("specifier-cephei-demo-root.plist");
    EXPECT_GT(cephei.array("items")->size(), 10u);

    Dictionary safariPlus = read("specifier-safariplus-uploads-downloads.plist");
    bool sawTextTrue = false;
    std::optional<Array> safariPlusItems = safariPlus.array("items");
    ASSERT_TRUE(safariPlusItems);
    // Looks for at least one such entry. The other items may lack the key, which simply compares
    // unequal to "true".
    for (const Value& entry : *safariPlusItems)
        sawTextTrue = sawTextTrue || entry.asDictionary()->string("isURL") == "true";
    EXPECT_TRUE(sawTextTrue); // A string "true", not a boolean.

    EXPECT_EQ(item(read("specifier-theos-preference-bundle-root.plist"), 1).string("cell"), "PSSwitchCell");
}

TEST_F(PropertyListFixtures, BinaryFilesKeepTheirTypes) {
    Dictionary filter = read("bplist-veency-substrate-filter.plist");
    Dictionary inner = *filter.dictionary("Filter");
    EXPECT_EQ(inner.array("Bundles")->at(0), Value("com.apple.UIKit"));
    // Compared exactly: a value narrowed to a float on the way would no longer equal the double
    // 478.47.
    EXPECT_EQ(inner.array("CoreFoundationVersion")->at(0).asReal(), 478.47);

    Dictionary tableSearch = read("infoplist-idb-tablesearch-binary.plist");
    EXPECT_EQ(tableSearch.string("CFBundleIdentifier"), "com.example.apple-samplecode.TableSearch");
    EXPECT_EQ(tableSearch.string("CFBundleDisplayName"), "TableSearch");
    // The key is there with an empty text, which differs from a missing key: that would give no
    // string at all.
    EXPECT_EQ(tableSearch.string("DTPlatformBuild"), "");
    std::optional<Array> families = tableSearch.array("UIDeviceFamily");
    ASSERT_TRUE(families && !families->empty());
    EXPECT_TRUE(families->at(0).asInteger());

    Dictionary fixture = read("infoplist-idb-iosappfixture-binary.plist");
    EXPECT_EQ(fixture.string("CFBundleIdentifier"), "com.facebook.iOSAppFixture");
    EXPECT_EQ(fixture.find("LSRequiresIPhoneOS")->asBoolean(), true);
    bool hasIpadKey = false;
    // Keys with a device suffix must come through unchanged, and not be folded into the plain key.
    for (const std::string& key : fixture.keys())
        hasIpadKey = hasIpadKey || key.ends_with("~ipad");
    EXPECT_TRUE(hasIpadKey);
}

TEST_F(PropertyListFixtures, InfoPlistAndStringTablesDecodeText) {
    Dictionary trollSpeed = read("infoplist-trollspeed-app-xml.plist");
    EXPECT_EQ(trollSpeed.string("CFBundleIdentifier"), "ch.xxtou.hudapp");
    EXPECT_EQ(trollSpeed.string("NSHumanReadableCopyright"),
              "Copyright \xC2\xA9 2023-2024 Lessica & Lakr Aream. All Rights Reserved.");

    Dictionary italian = read("strings-safariplus-it-localizable.strings");
    // C3 AC is the letter ì in UTF-8.
    EXPECT_EQ(italian.string("YES"), "S\xC3\xAC");
    // The parsed text holds a real line break and plain quotation marks, not the escapes that
    // would stand for them in a strings file.
    EXPECT_TRUE(italian.string("ADD_EXCEPTION_ALERT_MESSAGE")->ends_with(".\nEsempio: \"google.com\""));
    EXPECT_FALSE(italian.contains("OPEN_DOWNLOADS"));

    Dictionary common = read("strings-cephei-en-common-xmlplist.strings");
    EXPECT_EQ(common.string("ENABLED"), "Enabled");

    // The read helper passes the bytes on unconverted, so this file is converted here, and the
    // OpenStep parser is called directly instead of the one that works out the form.
    std::optional<Value> three20 = PropertyList::parseOpenStep(
        utf8FromUtf16LittleEndian(contentsOf(realFixture("strings-three20-en-utf16le.strings"))));
    ASSERT_TRUE(three20 && three20->isDictionary());
    // Percent and dollar signs have no meaning to the parser, in keys or in values.
    EXPECT_EQ(three20->asDictionary()->string("%d of %d"), "%1$d of %2$d");
    // Outside quotes the OpenStep form uses < to open binary data; as the first character of a
    // text it must stay text.
    EXPECT_EQ(three20->asDictionary()->string("<1m"), "<1m");
}
