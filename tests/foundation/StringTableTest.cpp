/*
 * Feeds StringTable::parse() the same small table in several encodings and property list forms and
 * expects the same UTF-8 entries each time. The parser's answer is optional: a table without
 * entries is an empty result, while input it cannot read gives none. The first tests build their
 * bytes in memory, and the fixture class at the end loads real files and passes them through the
 * same parser.
 */
#include "platform/foundation/StringTable.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/RealFixtures.h"

#include <gtest/gtest.h>
#include <string>

using namespace foundation;

namespace {

// One table with Han text and a character outside the basic plane (a surrogate pair).
const std::u16string sourceText = u"/* Labels */\n\"ENABLED\" = \"启用\";\n\"SMILE\" = \"\U0001F600\";\n";
const StringTable::Entries expectedEntries{{"ENABLED", "启用"}, {"SMILE", "\U0001F600"}};

// Splits each code unit by shifting, so the result does not depend on the byte order of the
// machine. The mark U+FEFF comes out as FE FF in big-endian form and as FF FE in little-endian
// form.
std::string utf16Bytes(const std::u16string& text, bool bigEndian, bool withMark) {
    std::u16string units = withMark ? u"\uFEFF" + text : text;
    std::string bytes;
    // Goes by code unit, not by character, so a surrogate pair is written as two units: U+1F600 is
    // D83D DE00, in little-endian bytes 3D D8 00 DE.
    for (char16_t unit : units) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

const std::string utf8Text = "/* Labels */\n\"ENABLED\" = \"启用\";\n\"SMILE\" = \"\U0001F600\";\n";

TEST(StringTable, ReadsEveryEncodingOfTheOldStyleForm) {
    struct Case {
        const char* encoding;
        std::string bytes;
    };
    // Without a mark only the content can tell the byte order: the opening slash is 2F 00 in
    // little-endian and 00 2F in big-endian form.
    const Case cases[] = {
        {"UTF-16 LE with mark", utf16Bytes(sourceText, false, true)},
        {"UTF-16 BE with mark", utf16Bytes(sourceText, true, true)},
        {"UTF-16 LE without mark", utf16Bytes(sourceText, false, false)},
        {"UTF-16 BE without mark", utf16Bytes(sourceText, true, false)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8Text},
        {"UTF-8", utf8Text},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.encoding);
        std::optional<StringTable::Entries> entries = StringTable::parse(test.bytes);
        ASSERT_TRUE(entries);
        EXPECT_EQ(*entries, expectedEntries);
    }
}

TEST(StringTable, ReadsPropertyListFormsAndLeavesOutValuesThatAreNotText) {
    // The number and the array are dropped one by one; they must not make the whole table
    // unreadable.
    Dictionary table{{"ENABLED", "启用"}, {"SMILE", "\U0001F600"}, {"COUNT", 3}, {"LIST", Array{"x"}}};
    std::string xml = *PropertyList::serializeXML(table);
    EXPECT_EQ(StringTable::parse(xml), expectedEntries);
    EXPECT_EQ(StringTable::parse(PropertyList::serializeBinary(table)), expectedEntries);
}

TEST(StringTable, EmptyAndCommentOnlyTablesAreEmptyAndGarbageIsNone) {
    EXPECT_EQ(StringTable::parse(""), StringTable::Entries{});
    EXPECT_EQ(StringTable::parse("  /* nothing here */\n// nor here\n"), StringTable::Entries{});
    // Each entry fails in its own way. The third is a well-formed property list whose root is an
    // array and not a dictionary, and in the fourth the byte E9 lacks the continuation bytes that
    // UTF-8 requires.
    const std::string garbage[] = {
        "\"unterminated = \"x\";",    "\"key\" = ;",     "<plist><array><string>x</string></array></plist>",
        "\"latin-1\" = \"caf\xE9\";", "bplist00 broken",
    };
    for (const std::string& bytes : garbage)
        EXPECT_FALSE(StringTable::parse(bytes)) << bytes;
}

TEST(StringTable, LoneSurrogateBecomesAReplacementCharacterAndAnOddLastByteIsDropped) {
    // D800 is the first half of a surrogate pair, but "z" follows in place of the second half. The
    // mark and 12 units make 26 bytes, so the extra one leaves half a unit at the end.
    std::string bytes = utf16Bytes(u"\"K\" = \"a\xD800z\";", false, true) + "\x01";
    std::optional<StringTable::Entries> entries = StringTable::parse(bytes);
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->at("K"), "a\uFFFDz");
}

class RealStringTables : public testsupport::RealFixtureTest {
protected:
    // Reads at most 1 MiB. It returns a value, so it cannot use the ASSERT macros; a failed load
    // is reported under the file's name and the test goes on with an empty table.
    StringTable::Entries entriesOf(const char* name) const {
        Result<std::string> bytes = FileSystem::read(realFixture(name), 1 << 20);
        EXPECT_TRUE(bytes.ok()) << name;
        std::optional<StringTable::Entries> entries = bytes ? StringTable::parse(*bytes) : std::nullopt;
        EXPECT_TRUE(entries) << name;
        return entries.value_or(StringTable::Entries{});
    }
};

TEST_F(RealStringTables, Utf16LittleEndianWithMark) {
    StringTable::Entries entries = entriesOf("strings-three20-en-utf16le.strings");
    // Format specifiers are plain text to the parser, so the numbered ones in the value come
    // through unchanged.
    EXPECT_EQ(entries["%d of %d"], "%1$d of %2$d");
    EXPECT_EQ(entries["Cancel"], "Cancel");
    EXPECT_EQ(entries["<1m"], "<1m");
    EXPECT_EQ(entries["EEEE"], "EEEE");
}

TEST_F(RealStringTables, Utf8WithEscapesAndComments) {
    StringTable::Entries entries = entriesOf("strings-safariplus-it-localizable.strings");
    EXPECT_EQ(entries["YES"], "Sì");
    EXPECT_EQ(entries["USABILITY"], "Usabilità");
    // The expected text holds a real line break and bare quotes, so escapes must be resolved by
    // the time the entry is stored.
    EXPECT_EQ(
        entries["ADD_EXCEPTION_ALERT_MESSAGE"],
        "Inserisci un dominio in cui il protocollo HTTPS non deve essere forzato.\nEsempio: \"google.com\"");
    EXPECT_FALSE(entries.contains("OPEN_DOWNLOADS")) << "a commented-out key is no entry";
    EXPECT_EQ(entries["AUTHENTICATE"], "Authentica");
}

TEST_F(RealStringTables, XmlPropertyListForm) {
    StringTable::Entries entries = entriesOf("strings-cephei-en-common-xmlplist.strings");
    EXPECT_EQ(entries["ENABLED"], "Enabled");
    EXPECT_EQ(entries["ON"], "On");
    EXPECT_EQ(entries["VISIT_WEBSITE"], "Visit Website");
}

} // namespace
