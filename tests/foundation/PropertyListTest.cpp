/*
 * Checks property lists from both ends: values are written as XML or binary and read back, and
 * hand-built input pins down the exact layout and what must be refused. xmlOf writes through the
 * real serializer, while xmlDocument wraps a body in a fixed prolog and root element. Hand-made
 * binary cases lay out objects, offset table and 32-byte trailer themselves, so their offsets must
 * be kept in step with the objects. Trees are compared with identical, since plain equality would
 * let an integer pass for a real. Long documents have tests of their own, because there several
 * threads share the work.
 */
#include "platform/foundation/PropertyList.h"

#include "tests/foundation/PropertyListSamples.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace foundation;
using foundation::testing::everyType;
using foundation::testing::identical;
using foundation::testing::nestedArrays;

namespace {

// The message is streamed only when the check fails, so error() is not touched on success. On
// failure the caller gets an empty string and goes on; reading that back then fails as well.
std::string xmlOf(const Value& value) {
    Result<std::string> text = PropertyList::serializeXML(value);
    EXPECT_TRUE(text.ok()) << text.error().message;
    return text.ok() ? *text : std::string();
}

// WritesTheSystemLayout compares the writer's output with this text byte for byte, so the prolog
// here must stay the same as the writer's. Nothing is added between body and closing tag: a body
// meant for that comparison brings its own final newline.
std::string xmlDocument(std::string_view body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n") +
           std::string(body) + "</plist>\n";
}

} // namespace

TEST(PropertyListRoundTrip, EveryTypeSurvivesXmlAndBinary) {
    Value original = everyType();
    for (const std::string& bytes : {xmlOf(original), PropertyList::serializeBinary(original)}) {
        std::optional<Value> read = PropertyList::parse(bytes);
        ASSERT_TRUE(read) << bytes.substr(0, 8);
        EXPECT_TRUE(identical(*read, original)) << bytes.substr(0, 8);
    }
}

TEST(PropertyListRoundTrip, SpecialRealsSurvive) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // 5e-324 is the smallest positive double and 1e308 lies close to the largest, so the XML text
    // needs enough digits to bring back exactly the same number.
    for (double number : {infinity, -infinity, 1e308, 5e-324, -0.0, 123456789.125}) {
        for (const std::string& bytes : {xmlOf(number), PropertyList::serializeBinary(number)}) {
            std::optional<Value> read = PropertyList::parse(bytes);
            ASSERT_TRUE(read && read->asReal()) << number;
            EXPECT_EQ(*read->asReal(), number);
            // -0.0 == 0.0 holds, so the comparison above would miss a lost sign.
            EXPECT_EQ(std::signbit(*read->asReal()), std::signbit(number));
        }
    }
    // NaN differs from itself, so it cannot go through the loop's EXPECT_EQ.
    std::optional<Value> notANumber = PropertyList::parse(xmlOf(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(notANumber && notANumber->asReal());
    EXPECT_TRUE(std::isnan(*notANumber->asReal()));
}

TEST(PropertyListRoundTrip, BinaryKeepsFractionalDatesAndLongCounts) {
    Array many;
    // 70000 elements pass 65535, so the array's count needs more than two bytes. Of them 23334 are
    // the same text, scattered among 46666 integers.
    for (int index = 0; index < 70000; ++index)
        many.append(index % 3 == 0 ? Value("repeated") : Value(index));
    // The date lies before 1970 and has a fraction, which XML dates in whole seconds could not
    // carry, so the round trip is binary. The 300 characters pass 255, so that string's count does
    // not fit one byte.
    Dictionary original{{"when", Date{-1234.75}}, {"many", many}, {"long", std::string(300, 'x')}};
    std::optional<Value> read = PropertyList::parseBinary(PropertyList::serializeBinary(original));
    ASSERT_TRUE(read);
    EXPECT_TRUE(identical(*read, original));
}

// The trailer's object count: every distinct string once, whatever refers to it.
std::uint64_t binaryObjectCount(const std::string& bytes) {
    std::uint64_t count = 0;
    // The count is a big-endian 64-bit number 8 bytes into the 32-byte trailer, so it starts 24
    // bytes before the end. The cast keeps a byte of 0x80 or more from being sign-extended over
    // the higher bits. The input must hold at least 24 bytes, or the index wraps around.
    for (std::size_t index = bytes.size() - 24; index < bytes.size() - 16; ++index)
        count = count << 8 | static_cast<unsigned char>(bytes[index]);
    return count;
}

TEST(PropertyListBinaryWriter, StoresEachDistinctStringOnceAsKeyOrValue) {
    // Enough strings that the writer's string table grows several times over.
    constexpr int distinct = 3000;
    Dictionary names;
    Array again;
    for (int index = 0; index < distinct; ++index) {
        // Values repeat every hundred: key7, key107 and key207 hold "name7". The array lists the
        // same keys backwards, so strings are looked up in another order than they were added.
        names.set("key" + std::to_string(index), "name" + std::to_string(index % 100));
        again.append("key" + std::to_string(distinct - 1 - index));
    }
    // The root mixes the roles: "name7" is a key here and a value in names, "key12" a value here
    // and a key there. Both must be found as strings already stored, which makes the total below 1
    // + 2 + 3000 + 100 + 2 = 3105.
    Dictionary original{{"names", names}, {"again", again}, {"name7", "key12"}};
    std::string bytes = PropertyList::serializeBinary(original);
    // The root, two containers, the keys, the hundred names and the root's keys that are
    // not among them.
    EXPECT_EQ(binaryObjectCount(bytes), 1u + 2 + distinct + 100 + 2);
    std::optional<Value> read = PropertyList::parseBinary(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(identical(*read, original));
}

TEST(PropertyListBinaryWriter, WritesTextOutsideAsciiAsBigEndianUtf16) {
    struct Case {
        std::string text;
        // The string object: its marker, then its units.
        std::string object;
        // What reads back: malformed UTF-8 was written as U+FFFD, one unit per bad byte.
        std::string readBack;
    };
    // The marker is 0x60 with the count in its low four bits, in 16-bit units and not in
    // characters: U+1F600 is one character but two units, D83D DE00, hence 0x62. From fifteen
    // units on, the low bits are 0xF and an integer follows: 0x10 for one byte, then the count,
    // 0x0F or 0x14 here. Literals with a zero byte pass their length, as they would otherwise stop
    // at it.
    const Case cases[] = {
        {"\xC3\xA9", std::string("\x61\x00\xE9", 3), "\xC3\xA9"},
        {"\xE5\xBE\xAE\xE4\xBF\xA1 7", std::string("\x64\x5F\xAE\x4F\xE1\x00\x20\x00\x37", 9),
         "\xE5\xBE\xAE\xE4\xBF\xA1 7"},
        {"\xF0\x9F\x98\x80", std::string("\x62\xD8\x3D\xDE\x00", 5), "\xF0\x9F\x98\x80"},
        {"a\xFF\xE4\xB8", std::string("\x64\x00\x61\xFF\xFD\xFF\xFD\xFF\xFD", 9),
         "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Fifteen units and more: the count follows the marker as an integer.
        {"\xC3\xA9" + std::string(14, 'x'),
         std::string("\x6F\x10\x0F\x00\xE9", 5) +
             [] {
                 std::string units;
                 for (int index = 0; index < 14; ++index)
                     units += std::string("\x00x", 2);
                 return units;
             }(),
         "\xC3\xA9" + std::string(14, 'x')},
        {[] {
             std::string text;
             for (int index = 0; index < 20; ++index)
                 text += "\xE4\xB8\xAD";
             return text;
         }(),
         std::string("\x6F\x10\x14", 3) +
             [] {
                 std::string units;
                 for (int index = 0; index < 20; ++index)
                     units += "\x4E\x2D";
                 return units;
             }(),
         [] {
             std::string text;
             for (int index = 0; index < 20; ++index)
                 text += "\xE4\xB8\xAD";
             return text;
         }()},
    };
    for (const Case& testCase : cases) {
        std::string bytes = PropertyList::serializeBinary(Array{testCase.text});
        // "bplist00", the array (its marker and one reference), then the string.
        EXPECT_EQ(bytes.substr(10, testCase.object.size()), testCase.object) << testCase.text;
        // The malformed case reads back longer than it went in: its three bad bytes became three
        // U+FFFD, so four bytes return as ten.
        std::optional<Value> read = PropertyList::parseBinary(bytes);
        ASSERT_TRUE(read) << testCase.text;
        EXPECT_TRUE(identical(*read, Array{testCase.readBack})) << testCase.text;
    }
}

TEST(PropertyListBinaryReader, ReadsUtf16PairsAndLoneSurrogates) {
    struct Case {
        std::string units;
        std::string text;
    };
    // A pair joins as 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A surrogate without its partner
    // becomes U+FFFD, and the unit after it is still read by itself, so "b" survives. U+FFFF is
    // kept here, though XML cannot carry it. The "b" has a literal of its own because it would
    // otherwise count as a further hex digit of \xBD.
    const Case cases[] = {
        {std::string("\xD8\x3D\xDE\x00\x00\x21", 6), "\xF0\x9F\x98\x80!"},
        // A high surrogate without its low one, at the end and before another unit.
        {std::string("\x00\x61\xD8\x3D", 4), "a\xEF\xBF\xBD"},
        {std::string("\xD8\x3D\x00\x62", 4), "\xEF\xBF\xBD"
                                             "b"},
        {std::string("\xDE\x00\x4E\x2D", 4), "\xEF\xBF\xBD\xE4\xB8\xAD"},
        {std::string("\x07\xFF\xFF\xFF", 4), "\xDF\xBF\xEF\xBF\xBF"},
    };
    for (const Case& testCase : cases) {
        // An array holding one UTF-16 string.
        std::string objects = std::string("bplist00\xA1\x01", 10) +
                              static_cast<char>(0x60 | testCase.units.size() / 2) + testCase.units;
        // The array starts at byte 8 and the string at byte 10. The braces matter: std::string{8,
        // 10} holds those two bytes, while parentheses would give eight line feeds. The trailer
        // then names one-byte offsets and references, two objects, object 0 as the root and the
        // table's start. That start is written as one low byte, so the objects must stay under 256
        // bytes.
        std::string bytes = objects + std::string{8, 10} + std::string(6, '\0') + "\x01\x01" +
                            std::string(7, '\0') + "\x02" + std::string(8, '\0') + std::string(7, '\0') +
                            static_cast<char>(objects.size());
        std::optional<Value> read = PropertyList::parseBinary(bytes);
        ASSERT_TRUE(read);
        EXPECT_TRUE(identical(*read, Array{testCase.text}));
    }
}

TEST(PropertyListBinaryReader, SingleByteStringsReadAsLatin1AsKeysAndValues) {
    // {"caf\xE9": "na\xEFve", "plain": "text"} with single-byte (0x5) strings throughout.
    std::string objects = std::string("bplist00\xD2\x01\x02\x03\x04", 13) +
                          "\x54"
                          "caf\xE9" +
                          "\x55"
                          "plain" +
                          "\x55"
                          "na\xEFve" +
                          "\x54"
                          "text";
    // Where the five objects start. The dictionary takes one marker and four references after the
    // header, so its first key is at 8 + 5 = 13. A string adds its marker and its length: 13 + 5 =
    // 18, 18 + 6 = 24, 24 + 6 = 30. Changing a string's length moves the ones after it.
    std::string offsets = {8, 13, 18, 24, 30};
    std::string bytes = objects + offsets + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') +
                        "\x05" + std::string(8, '\0') + std::string(7, '\0') +
                        static_cast<char>(objects.size());
    std::optional<Value> read = PropertyList::parseBinary(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(identical(*read, Dictionary{{"caf\xC3\xA9", "na\xC3\xAFve"}, {"plain", "text"}}));
    // A key that is not a string makes the dictionary unreadable.
    std::string numberKey = bytes;
    // Byte 13 is the first key's marker; 0x10 makes it a one-byte integer whose value is the "c"
    // after it. The offsets still hold and the integer is readable, so what is refused is the
    // key's type.
    numberKey[13] = '\x10';
    EXPECT_FALSE(PropertyList::parseBinary(numberKey));
}

TEST(PropertyListXmlWriter, WritesTheSystemLayout) {
    // Keys come out sorted and not as listed here: "a & <b>", "b", "data", and d, n, r inside.
    // Empty containers take the short form, and base64 text stands at the indentation of its data
    // tag, not one deeper.
    Dictionary value{
        {"b", Array{true, false, Array{}, Dictionary{}}},
        {"a & <b>", Dictionary{{"n", -12}, {"r", 0.5}, {"d", Date{0}}}},
        {"data", Data{{0, 1, 2, 255}}},
    };
    EXPECT_EQ(xmlOf(value), xmlDocument("<dict>\n"
                                        "\t<key>a &amp; &lt;b&gt;</key>\n"
                                        "\t<dict>\n"
                                        "\t\t<key>d</key>\n"
                                        "\t\t<date>1970-01-01T00:00:00Z</date>\n"
                                        "\t\t<key>n</key>\n"
                                        "\t\t<integer>-12</integer>\n"
                                        "\t\t<key>r</key>\n"
                                        "\t\t<real>0.5</real>\n"
                                        "\t</dict>\n"
                                        "\t<key>b</key>\n"
                                        "\t<array>\n"
                                        "\t\t<true/>\n"
                                        "\t\t<false/>\n"
                                        "\t\t<array/>\n"
                                        "\t\t<dict/>\n"
                                        "\t</array>\n"
                                        "\t<key>data</key>\n"
                                        "\t<data>\n"
                                        "\tAAEC/w==\n"
                                        "\t</data>\n"
                                        "</dict>\n"));
}

TEST(PropertyListXmlWriter, WrapsLongDataInto76CharacterLines) {
    // 100 bytes make 34 groups of up to three, so 136 base64 characters: a line of 76 and one of
    // 60.
    Data bytes{std::vector<std::uint8_t>(100, 0xAB)};
    std::string text = xmlOf(Array{bytes});
    std::size_t start = text.find("<data>\n") + 7;
    std::size_t lineEnd = text.find('\n', start);
    EXPECT_EQ(lineEnd - start, 1 + 76u); // One tab of indentation, then a full line.
    EXPECT_TRUE(identical(*PropertyList::parse(text), Array{bytes}));
}

// The bad texts cover control characters, broken and overlong UTF-8, an encoded surrogate and two
// noncharacters. The text with a zero byte gives its length, 10, as it would otherwise end at that
// byte.
TEST(PropertyListXmlWriter, RefusesTextXmlCannotCarry) {
    for (std::string bad :
         {std::string("bell\a"), std::string("nul\0inside", 10), std::string("escape\x1B"),
          std::string("broken \xC3"), std::string("overlong \xC0\xAF"), std::string("surrogate \xED\xA0\x80"),
          std::string("U+FFFE \xEF\xBF\xBE"), std::string("U+FFFF \xEF\xBF\xBF end")}) {
        // The check and the writer must agree wherever the text stands: as a value, as a key, or
        // three containers down. One bad string refuses the whole document.
        EXPECT_FALSE(PropertyList::canStoreAsXML(bad)) << bad;
        Result<std::string> asValue = PropertyList::serializeXML(Dictionary{{"key", bad}});
        ASSERT_FALSE(asValue.ok()) << bad;
        EXPECT_EQ(asValue.error().kind, Error::Kind::Invalid);
        Result<std::string> asKey = PropertyList::serializeXML(Dictionary{{bad, "value"}});
        EXPECT_FALSE(asKey.ok()) << bad;
        Result<std::string> nested = PropertyList::serializeXML(Array{Array{Dictionary{{"k", bad}}}});
        EXPECT_FALSE(nested.ok()) << bad;
    }
}

// A long array of a large document is written by several threads, each share into a piece
// of its own: the pieces joined are the text one writer gives, and of two texts XML cannot
// carry, the error names the first, as one writer going through would.
TEST(PropertyListXmlWriter, ALongArrayWrittenInPiecesJoinsToTheSameText) {
    Array rules;
    for (int index = 0; index < 6000; ++index) {
        Array items{Dictionary{{"keyword", "关键词 " + std::to_string(index)}, {"type", "message"}}};
        rules.append(Dictionary{{"sectionID", "com.example.app" + std::to_string(index)},
                                {"items", items},
                                {"count", index},
                                {"flag", index % 2 == 0}});
    }
    Array longInside;
    for (int index = 0; index < 3000; ++index)
        longInside.append("inner " + std::to_string(index));
    // Item 10 carries a long array of its own, so a long array also stands inside an item of the
    // one that is shared out.
    rules.set(10, Dictionary{{"sectionID", "nested"}, {"items", longInside}});
    const Dictionary document{{"Enabled", rules}, {"Disabled", Array{}}, {"enabled", true}, {"zz", "last"}};
    // This size is handed in beside the document and decides the sharing: with 2 MiB the tree
    // gives more than two pieces, with 1000 the same tree gives one.
    const std::size_t large = std::size_t{2} << 20;
    auto joined = [](const std::vector<std::string>& pieces) {
        std::string text;
        for (const std::string& piece : pieces)
            text += piece;
        return text;
    };

    Result<std::vector<std::string>> pieces = PropertyList::serializeXMLInPieces(document, large);
    ASSERT_TRUE(pieces.ok()) << pieces.error().message;
    EXPECT_GT(pieces->size(), 2u) << "the long array is shared out";
    EXPECT_EQ(joined(*pieces), xmlOf(document));
    Result<std::vector<std::string>> small = PropertyList::serializeXMLInPieces(document, 1000);
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small->size(), 1u) << "a small file is written by one writer";
    EXPECT_EQ(joined(*small), xmlOf(document));

    // The document was built before these two changes and is not rebuilt, so the failures expected
    // below rest on its sharing this array. The later item is spoiled first, yet the error must
    // name item 100, the earlier one in document order, even if another thread meets item 4000
    // sooner.
    rules.set(4000, Dictionary{{"keyword", "second \x01"}});
    rules.set(100, Dictionary{{"keyword", "first \x02"}});
    Result<std::string> alone = PropertyList::serializeXML(document);
    Result<std::vector<std::string>> shared = PropertyList::serializeXMLInPieces(document, large);
    ASSERT_FALSE(alone.ok());
    ASSERT_FALSE(shared.ok());
    EXPECT_EQ(shared.error().kind, Error::Kind::Invalid);
    EXPECT_EQ(shared.error().message, alone.error().message);
    EXPECT_NE(shared.error().message.find("first"), std::string::npos) << shared.error().message;
}

TEST(PropertyListXmlWriter, CarriesEveryCharacterXmlAllows) {
    // Tab, line feed, carriage return, DEL and C1 controls, the characters next to the two
    // noncharacters, the last code points before and after the surrogates, and past U+FFFF.
    for (std::string good :
         {std::string("tab\tline\ncr\r"), std::string("del \x7F c1 \xC2\x85"),
          std::string("\xEF\xBF\xBD \xEF\xBF\xBC \xEF\xBE\xBF"), std::string("\xED\x9F\xBF \xEE\x80\x80"),
          std::string("\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF")}) {
        EXPECT_TRUE(PropertyList::canStoreAsXML(good)) << good;
        // A raw carriage return would be read back as a line feed, so the writer has to emit it as
        // a character reference for this round trip to hold.
        Result<std::string> xml = PropertyList::serializeXML(Dictionary{{good, good}});
        ASSERT_TRUE(xml.ok()) << good;
        EXPECT_TRUE(identical(*PropertyList::parse(*xml), Dictionary{{good, good}})) << good;
    }
}

TEST(PropertyListXmlReader, ReadsWhatOtherWritersProduce) {
    struct Case {
        std::string body;
        Value expected;
    };
    // The integer 18446744073709551615 is 2^64 - 1 and wraps to -1 in the signed 64-bit value. Of
    // a repeated key the last value stays: z is 1, then 3. Text on both sides of a comment joins,
    // so "a" and "b" give "ab". In "-->]]]>" the CDATA section ends at the last two brackets, and
    // the first one belongs to the text.
    const Case cases[] = {
        {"<dict>\n<!-- a comment -->\n<key>k</key><!-- between -->\n<string>v</string>\n</dict>",
         Dictionary{{"k", "v"}}},
        {"<array><string/><string> </string><string>a<!-- split -->b</string></array>", Array{"", " ", "ab"}},
        {"<array><string>&amp;&lt;&gt;&#x263A;&#65;&quot;</string><string><![CDATA[<raw>]]></string></array>",
         Array{"&<>\xE2\x98\xBA"
               "A\"",
               "<raw>"}},
        {"<array><integer> 0x1F </integer><integer>-9223372036854775808</integer><integer>+5</integer>"
         "<integer>18446744073709551615</integer></array>",
         Array{31, std::numeric_limits<std::int64_t>::min(), 5, -1}},
        {"<array><real>1.5e3</real><real>-2</real><real>+infinity</real><real>.5</real></array>",
         Array{1500.0, -2.0, std::numeric_limits<double>::infinity(), 0.5}},
        {"<array><date>2001-01-01T00:00:00Z</date></array>", Array{Date{978307200}}},
        {"<array><data>\n\tAAEC\n\t/w==\n</data><data></data></array>", Array{Data{{0, 1, 2, 255}}, Data{}}},
        {"<dict><key>k</key><string>first</string><key>k</key><string>last</string></dict>",
         Dictionary{{"k", "last"}}},
        {"<dict><key>z</key><integer>1</integer><key>a</key><integer>2</integer><key>z</key><integer>3</"
         "integer>"
         "</dict>",
         Dictionary{{"a", 2}, {"z", 3}}},
        // Line ends read as "\n"; a carriage return survives only as a reference.
        {"<array><string>a\r\nb\rc&#13;</string><string><![CDATA[x\r\ny]]></string></array>",
         Array{"a\nb\nc\r", "x\ny"}},
        {"<array><string>&apos;&#x0041;&#0000066;</string><string><![CDATA[<!-- kept "
         "-->]]]></string></array>",
         Array{"'AB", "<!-- kept -->]"}},
        {"<array><?app hint?><string id=\"1\" lang='en' >a</string ><dict  note=\"x\"/></array >",
         Array{"a", Dictionary{}}},
        {"<dict><key/><string/><key>d</key><data/><key>t</key><true></true></dict>",
         Dictionary{{"", ""}, {"d", Data{}}, {"t", true}}},
        {"<dict><key>\xE9\x94\xAE</key><string>\xE5\x80\xBC &#x1F600;</string></dict>",
         Dictionary{{"\xE9\x94\xAE", "\xE5\x80\xBC \xF0\x9F\x98\x80"}}},
    };
    for (const Case& testCase : cases) {
        std::optional<Value> read = PropertyList::parse(xmlDocument(testCase.body));
        ASSERT_TRUE(read) << testCase.body;
        EXPECT_TRUE(identical(*read, testCase.expected)) << testCase.body;
    }
}

TEST(PropertyListXmlReader, AcceptsGnustepDoctypeByteOrderMarkAndBareRoot) {
    // Blanks stand between the byte order mark and the declaration, which strict XML does not
    // allow; the reader takes them. The different DOCTYPE and plist version do not change the
    // reading.
    std::string gnustep = "\xEF\xBB\xBF  \n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//GNUstep//DTD plist 0.9//EN\" "
                          "\"http://www.gnustep.org/plist-0_9.xml\">\n"
                          "<plist version=\"0.9\">\n<dict><key>a</key><true/></dict>\n</plist>\n";
    std::optional<Value> read = PropertyList::parse(gnustep);
    ASSERT_TRUE(read);
    EXPECT_TRUE(identical(*read, Dictionary{{"a", true}}));
    std::optional<Value> bare = PropertyList::parse("<dict><key>a</key><integer>1</integer></dict>");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(identical(*bare, Dictionary{{"a", 1}}));
}

TEST(PropertyListXmlReader, MalformedDocumentsReadAsNothing) {
    // Names such as dat, dote, reel and trux are near misses of real ones, and Dict and plisT
    // differ in case, so a name must match whole. "<!-->" and "<?>" are refused because the
    // opening's characters cannot serve as the closing too. 99999999999999999999 lies above 2^64,
    // and -9223372036854775809 is one below the smallest integer.
    const std::string bodies[] = {
        "<dict><key>lonely</key></dict>",
        "<dict><string>no key</string></dict>",
        "<dict><key>k</key><key>k2</key></dict>",
        "<dict>stray text<key>k</key><true/></dict>",
        "<array><unknown/></array>",
        "<array><dat>x</dat></array>",
        "<array><dote>x</dote></array>",
        "<array><reel>1</reel></array>",
        "<array><Dict/></array>",
        "<array><trux/></array>",
        "<array><plisT/></array>",
        "<array><integer>12abc</integer></array>",
        "<array><integer></integer></array>",
        "<array><integer>99999999999999999999</integer></array>",
        "<array><integer>-9223372036854775809</integer></array>",
        "<array><real>1.5.5</real></array>",
        "<array><real>1e999</real></array>",
        "<array><date>2021-13-01T00:00:00Z</date></array>",
        "<array><date>yesterday</date></array>",
        "<array><data>not*base64</data></array>",
        "<array><string>\xC3\x28</string></array>",
        "<array><string>&#xD800;</string></array>",
        "<array><string>a<b/></string></array>",
        "<array>",
        "",
        "<true/><false/>",
        "<dict><key>k</key><true/><false/></dict>",
        "<array><key>k</key></array>",
        "<dict><key>a<b/></key><true/></dict>",
        "<dict><key>\xFF</key><true/></dict>",
        "<array><string>a</integer></array>",
        "<dict></array>",
        "<array><string>unclosed</array>",
        "<array><plist/></array>",
        "<array><string>&nbsp;</string></array>",
        "<array><string>a &amp b</string></array>",
        "<array><string>a & b</string></array>",
        "<array><string>a < b</string></array>",
        "<array><string>&#0;</string></array>",
        "<array><string>&#x110000;</string></array>",
        "<array><string>&#;</string></array>",
        "<array><string>&#xG1;</string></array>",
        std::string("<array><string>nul \0 inside</string></array>", 44),
        "<array><!-- unterminated </array>",
        "<array><!--></array>",
        "<array><?></array>",
        "<array><string><![CDATA[unterminated</string></array>",
        "<array><!DOCTYPE plist></array>",
        "<array><string a=b>x</string></array>",
        "<array><string a=\"<\">x</string></array>",
        "<array><string a=\"1\"b=\"2\">x</string></array>",
    };
    for (const std::string& body : bodies)
        EXPECT_FALSE(PropertyList::parse(xmlDocument(body))) << body;
    // The prolog and the plist tag take 164 bytes, so the cut at 200 falls just before "</dict>":
    // the text is well formed up to there, but two elements are still open.
    EXPECT_FALSE(
        PropertyList::parse(xmlDocument("<dict><key>a</key><string>b</string></dict>").substr(0, 200)));
    EXPECT_FALSE(PropertyList::parse("<plist><dict></plist>"));
    // These go in without xmlDocument, since their faults lie in or around the root: a plist with
    // no value or with loose text, a second root, an end tag without a start, markup left open.
    for (std::string_view document :
         {"<plist/>", "<plist></plist>", "<plist>text<true/></plist>", "<dict/>trailing text",
          "<array><plist></array></plist>", "<dict/><dict/>", "<plist><true/></plist><true/>", "</dict>",
          "<dict/></dict>", "<?xml version=\"1.0\"", "<!-- only",
          "<!DOCTYPE plist [ <!ENTITY x \"y\"> <dict/>", "<!DOCTYPEplist><dict/>", "<?><dict/>"})
        EXPECT_FALSE(PropertyList::parse(document)) << document;
}

TEST(PropertyListXmlReader, SkipsDoctypesCommentsAndInstructionsAroundTheRoot) {
    // A "]" or ">" inside quotes or a comment must not end the DOCTYPE. A reader that stopped at
    // the first one would find the rest as stray text before the root.
    std::string document =
        "<?xml version=\"1.0\"?>\n<!-- before -->\n"
        "<!DOCTYPE plist SYSTEM \"file.dtd\" [\n"
        "  <!ELEMENT plist (dict)> <!ATTLIST plist version CDATA \"1.0>\">\n"
        "  <!-- a ] and a > in a comment --> <!ENTITY quote 'it''s ]>'>\n"
        "]>\n<?app hint?>\n<plist version=\"1.0\"><dict><key>a</key><true/></dict></plist>\n"
        "<!-- after --><?after?>\n";
    std::optional<Value> read = PropertyList::parse(document);
    ASSERT_TRUE(read);
    EXPECT_TRUE(identical(*read, Dictionary{{"a", true}}));
}

// Every cut before the end of the root element leaves an element or markup open.
TEST(PropertyListXmlReader, EveryTruncationReadsAsNothing) {
    std::string document = xmlOf(everyType());
    // The last check adds 8, the length of this tag, and so drops just the final newline. That
    // this reads shows the failures come from the open elements.
    std::size_t rootEnd = document.rfind("</plist>");
    for (std::size_t length = 0; length < rootEnd; ++length)
        EXPECT_FALSE(PropertyList::parse(document.substr(0, length))) << length;
    EXPECT_TRUE(PropertyList::parse(document.substr(0, rootEnd + 8)));
}

// A long document is read by several threads, each from a place where an item of its long
// array likely begins. Whatever stands at those places, the reading is the one a single walk
// gives: the same tree, or nothing for a document that is not well formed.
TEST(PropertyListXmlReader, ALongDocumentReadInSharesReadsAsOneWalkWould) {
    auto rules = [](int count, const std::string& prefix) {
        Array list;
        for (int index = 0; index < count; ++index) {
            Array items{
                Dictionary{{"keyword", prefix + " 关键词 " + std::to_string(index)}, {"type", "title"}}};
            list.append(Dictionary{{"sectionID", "com.example." + prefix + std::to_string(index)},
                                   {"items", items},
                                   {"count", index},
                                   {"on", index % 3 == 0}});
        }
        return list;
    };
    const Dictionary document{{"Enabled", rules(9000, "a")}, {"Language", "zh-Hans"}};
    const std::string text = xmlOf(document);
    // Guards the test itself: a shorter document might be read in a single walk, and the cases
    // below would then say nothing about shares.
    ASSERT_GT(text.size(), std::size_t{2} << 20);
    // A dictionary of the long array opens at this place, so text inserted here stands between
    // elements, and text at middle + 6 stands just inside the start tag.
    const std::size_t middle = text.find("<dict>", text.size() / 2);
    const std::size_t itemEnd = text.find("</dict>", text.size() / 3);
    // Two tabs are the indentation the writer gives the items of an array held by the root
    // dictionary, so these lines look like a real item.
    const std::string itemLines = "\n\t\t<dict>\n\t\t\t<key>x</key>\n\t\t\t<true/>\n\t\t</dict>\n";
    auto insertedAt = [&](std::size_t at, const std::string& what) {
        return text.substr(0, at) + what + text.substr(at);
    };
    auto replacedAt = [&](std::size_t at, std::size_t length, const std::string& with) {
        return text.substr(0, at) + with + text.substr(at + length);
    };
    // Item starts inside a comment and inside CDATA, across every place a share may begin.
    std::string markup(40 * 1024, ' ');
    // A step of 512 puts 80 false items into the 40 KiB. They overwrite blanks of their own
    // length, so the size stays the same.
    for (std::size_t at = 0; at + itemLines.size() < markup.size(); at += 512)
        markup.replace(at, itemLines.size(), itemLines);
    const std::string inComment = insertedAt(middle, "<!--" + markup + "-->");
    std::string inCData = text;
    // Eleven insertions, at one twelfth to eleven twelfths of the text as it grows. The 8 steps
    // over "<string>", so the section opens that string's text. Later places lie further on, which
    // leaves the earlier sections intact.
    for (std::size_t share = 1; share < 12; ++share) {
        std::size_t at = inCData.find("<string>", inCData.size() * share / 12);
        inCData.insert(at + 8, "<![CDATA[" + itemLines + "]]>");
    }

    struct Case {
        const char* what;
        std::string text;
        std::optional<Dictionary> expected;
    };
    // A fault in the middle must empty the whole result, even where the shares around it read
    // well. "</dicx>" is as long as "</dict>", so nothing but the name is wrong.
    const Case cases[] = {
        {"a plain long document", text, document},
        {"a comment full of item starts", inComment, document},
        {"two long arrays one after the other",
         xmlOf(Dictionary{{"Disabled", rules(4000, "d")}, {"Enabled", rules(5000, "e")}}),
         Dictionary{{"Disabled", rules(4000, "d")}, {"Enabled", rules(5000, "e")}}},
        {"a mismatched end tag in the middle", replacedAt(itemEnd, 7, "</dicx>"), std::nullopt},
        {"a key without its value in the middle", insertedAt(middle + 6, "<key>alone</key>"), std::nullopt},
        {"an unterminated comment in the middle", insertedAt(middle, "<!-- never ends"), std::nullopt},
        {"a stray end tag in the middle", insertedAt(middle, "</array></array>"), std::nullopt},
        {"cut short in the middle", text.substr(0, text.size() / 2), std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (bool frozen : {false, true}) {
            std::optional<Value> read =
                frozen ? PropertyList::parseFrozen(test.text) : PropertyList::parse(test.text);
            ASSERT_EQ(read.has_value(), test.expected.has_value()) << (frozen ? "frozen" : "plain");
            if (test.expected) {
                EXPECT_TRUE(identical(*read, *test.expected)) << (frozen ? "frozen" : "plain");
            }
        }
    }
    std::optional<Value> fromCData = PropertyList::parse(inCData);
    ASSERT_TRUE(fromCData);
    const Array& read = *fromCData->dictionaryIfAny()->find("Enabled")->arrayIfAny();
    ASSERT_EQ(read.size(), 9000u);
    std::size_t carried = 0;
    // Counts the strings of one dictionary that begin with the inserted lines; the original text
    // follows them, hence starts_with.
    auto carries = [&](const Dictionary& dictionary) {
        std::size_t count = 0;
        for (const auto& [key, value] : dictionary.contents())
            count += value.asString() && value.asString()->starts_with(itemLines);
        return count;
    };
    for (const Value& rule : read.contents()) {
        // A section may have landed in the rule's own strings or in those of the dictionary inside
        // items, so both are counted.
        carried += carries(*rule.dictionaryIfAny());
        carried += carries(*rule.dictionaryIfAny()->find("items")->arrayIfAny()->at(0).dictionaryIfAny());
    }
    EXPECT_EQ(carried, 11u) << "each CDATA section is text of its string";
}

// Nesting deep inside a share counts from the depth where the share stands.
TEST(PropertyListCaps, NestingDepthIsCappedInsideALongDocumentToo) {
    // 40000 items make about 1.2 million bytes of XML.
    Array list;
    for (int index = 0; index < 40000; ++index)
        list.append("item " + std::to_string(index));
    const std::string text = xmlOf(Dictionary{{"Enabled", list}});
    // The root dictionary and the list add 2, so the first depth gives exactly maxDepth, which
    // reads, and the second maxDepth + 1, which does not. The innermost "<true/>" is no container
    // and adds no level.
    for (std::size_t depth : {PropertyList::maxDepth - 2, PropertyList::maxDepth - 1}) {
        SCOPED_TRACE(depth);
        std::string nested;
        for (std::size_t level = 0; level < depth; ++level)
            nested += "<array>";
        nested += "<true/>";
        for (std::size_t level = 0; level < depth; ++level)
            nested += "</array>";
        // This far into the text, a share that counted its levels from zero would let the second
        // depth through.
        std::size_t at = text.find("<string>", text.size() * 2 / 3);
        std::optional<Value> read = PropertyList::parse(text.substr(0, at) + nested + text.substr(at));
        // The root dictionary and the list stand above it.
        EXPECT_EQ(read.has_value(), depth + 2 <= PropertyList::maxDepth);
    }
}

TEST(PropertyListCaps, HostileNestingReadsAsNothingWithoutExhaustingTheStack) {
    // The arrays are not closed, so the text is refused in any case; what matters is that a
    // million open levels do not use up the stack first.
    constexpr std::size_t depth = 1'000'000;
    std::string arrays;
    for (std::size_t level = 0; level < depth; ++level)
        arrays += "<array>";
    EXPECT_FALSE(PropertyList::parse(arrays));
    std::string mixed;
    // A round opens two levels, so maxDepth / 2 rounds reach the cap exactly, provided maxDepth is
    // even. One more array, though empty, is then too deep; with an odd maxDepth it would still
    // fit.
    for (std::size_t level = 0; level < PropertyList::maxDepth / 2; ++level)
        mixed += "<dict><key>k</key><array>";
    std::string closing;
    for (std::size_t level = 0; level < PropertyList::maxDepth / 2; ++level)
        closing += "</array></dict>";
    EXPECT_TRUE(PropertyList::parse(mixed + closing));
    EXPECT_FALSE(PropertyList::parse(mixed + "<array/>" + closing));
}

TEST(PropertyListBinaryReader, CorruptOrHostileInputReadsAsNothing) {
    std::string good = PropertyList::serializeBinary(everyType());
    // 8 leaves the bare header, 39 is one byte short of header plus trailer (8 + 32), and dropping
    // the last byte shifts the trailer, which is found from the end.
    for (std::size_t length : {std::size_t{8}, std::size_t{39}, good.size() / 2, good.size() - 1})
        EXPECT_FALSE(PropertyList::parse(good.substr(0, length))) << length;

    // One array that holds itself.
    std::string cycle = std::string("bplist00\xA1\x00\x08", 11) + std::string(6, '\0') + "\x01\x01" +
                        std::string("\0\0\0\0\0\0\0\x01", 8) + std::string(8, '\0') +
                        std::string("\0\0\0\0\0\0\0\x0A", 8);
    // The array at byte 8 refers to object 0, which is itself, and the byte at 10 is the whole
    // offset table. Following the reference without a limit would not end.
    EXPECT_FALSE(PropertyList::parse(cycle));

    // A chain of arrays that each hold the next twice: 2^60 elements once expanded.
    constexpr int levels = 60;
    std::string objects = "bplist00";
    std::string offsets;
    // Object n names object n + 1 twice and takes 3 bytes, so the file stays tiny while the tree
    // doubles at each level.
    for (int level = 0; level < levels; ++level) {
        offsets.push_back(static_cast<char>(objects.size()));
        objects += "\xA2";
        objects.push_back(static_cast<char>(level + 1));
        objects.push_back(static_cast<char>(level + 1));
    }
    offsets.push_back(static_cast<char>(objects.size()));
    objects += "\x51x";
    std::string expanding = objects;
    std::uint64_t tableStart = expanding.size();
    // The size is 8 + 60 * 3 + 2 = 190, so the offsets and the table's start fit in one byte each.
    // With enough further levels the casts to char would cut them short.
    ASSERT_LT(tableStart, 256u);
    expanding += offsets;
    expanding += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0');
    expanding.push_back(static_cast<char>(levels + 1));
    expanding += std::string(8, '\0') + std::string(7, '\0');
    expanding.push_back(static_cast<char>(tableStart));
    EXPECT_FALSE(PropertyList::parse(expanding));

    // Every single-byte corruption of a valid file either reads or fails cleanly.
    for (std::size_t index = 8; index < good.size(); ++index) {
        std::string damaged = good;
        // Flips all eight bits. The index starts at 8 so that the header stays and the input is
        // still taken as binary. The result is ignored, as some changes leave a readable file;
        // what must not happen is a crash.
        damaged[index] = static_cast<char>(damaged[index] ^ 0xFF);
        (void)PropertyList::parse(damaged);
    }
}

TEST(PropertyListCaps, NestingDepthIsCappedInEveryForm) {
    auto openStepNesting = [](std::size_t depth) {
        return std::string(depth, '(') + "x" + std::string(depth, ')');
    };
    auto xmlNesting = [](std::size_t depth) {
        std::string body;
        for (std::size_t level = 0; level < depth; ++level)
            body += "<array>";
        for (std::size_t level = 0; level < depth; ++level)
            body += "</array>";
        return xmlDocument(body);
    };
    // The cap itself still reads and one level more does not, alike in the three forms. The binary
    // writer is given the deeper value too, and the refusal is expected from parse.
    for (std::size_t depth : {PropertyList::maxDepth, PropertyList::maxDepth + 1}) {
        bool allowed = depth <= PropertyList::maxDepth;
        EXPECT_EQ(PropertyList::parse(xmlNesting(depth)).has_value(), allowed) << depth;
        EXPECT_EQ(PropertyList::parse(PropertyList::serializeBinary(nestedArrays(depth))).has_value(),
                  allowed)
            << depth;
        EXPECT_EQ(PropertyList::parse(openStepNesting(depth)).has_value(), allowed) << depth;
    }
}

TEST(PropertyListCaps, OverSizeInputReadsAsNothing) {
    std::string padded = xmlDocument("<string>x</string>");
    // Blanks before the plist tag are allowed, so the size is the one thing wrong. They fill the
    // text up to maxBytes + 1; taking one away below leaves exactly maxBytes, which must read.
    padded.insert(padded.find("<plist"), PropertyList::maxBytes + 1 - padded.size(), ' ');
    ASSERT_EQ(padded.size(), PropertyList::maxBytes + 1);
    EXPECT_FALSE(PropertyList::parse(padded));
    padded.erase(padded.find("<plist") - 1, 1);
    EXPECT_TRUE(PropertyList::parse(padded));
    // parseOpenStep is called directly here, so it has to keep the cap by itself.
    EXPECT_FALSE(PropertyList::parseOpenStep(std::string(PropertyList::maxBytes + 1, ' ')));
}

TEST(PropertyListParse, GarbageAndEmptyInputReadAsNothing) {
    // "bplist00" alone is a header without a trailer, and "bplist01" is a different signature.
    // "key = " lacks its value and "= value;" its key.
    for (std::string_view bytes : {"", "  \n", "\x00\x01\x02", "bplist00", "bplist01 not this one",
                                   "{ broken", "\xFF\xFE<\0p\0", "key = ", "= value;"})
        EXPECT_FALSE(PropertyList::parse(bytes)) << bytes;
}
