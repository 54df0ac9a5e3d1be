/*
 * Runs the OpenStep text reader over two tables: texts with the value they must give, and texts it
 * must refuse. Accepted texts are compared with identical, which checks types as well as contents,
 * so an unquoted number has to come back as a string. Refusal is an empty optional, with no
 * partial tree.
 */
#include "platform/foundation/PropertyList.h"
#include "tests/foundation/PropertyListSamples.h"

#include <gtest/gtest.h>

using namespace foundation;
using foundation::testing::identical;

TEST(PropertyListOpenStep, ReadsEveryForm) {
    struct Case {
        std::string_view text;
        Value expected;
    };
    // Pairs without braces make a dictionary, and a key alone is its own value. In the escape case
    // \101 is octal for 65, "A", the \UD83D\UDE00 pair joins into one character, and the unknown
    // \x just drops its backslash.
    const Case cases[] = {
        {"{ a = b; \"quoted key\" = \"quoted value\"; }",
         Dictionary{{"a", "b"}, {"quoted key", "quoted value"}}},
        {"key = value; key2 = (x, y);", Dictionary{{"key", "value"}, {"key2", Array{"x", "y"}}}},
        {"\"greeting\" = \"Ciao\";\n\"farewell\" = \"Arrivederci\";\n",
         Dictionary{{"greeting", "Ciao"}, {"farewell", "Arrivederci"}}},
        {"\"SAME\";", Dictionary{{"SAME", "SAME"}}},
        {"( a, b, )", Array{"a", "b"}},
        {"( )", Array{}},
        {"{}", Dictionary{}},
        {"path = /var/mobile_$+:.-9;", Dictionary{{"path", "/var/mobile_$+:.-9"}}},
        {"<0001 fF\n0a>", Data{{0x00, 0x01, 0xFF, 0x0A}}},
        {"\"q\\\"\\\\\\n\\t\\101\\U263a\\UD83D\\UDE00\\x\"", "q\"\\\n\tA\xE2\x98\xBA\xF0\x9F\x98\x80x"},
        {"'single'", "single"},
        {"\"brace } inside\" = \"{ and ; too }\";", Dictionary{{"brace } inside", "{ and ; too }"}}},
        {"/* before */ a = b; // to line end\n/* commented = out; */ c = \"d\" /* after */;",
         Dictionary{{"a", "b"}, {"c", "d"}}},
        {"{ a = b }", Dictionary{{"a", "b"}}},
        {"/* only a comment */", Dictionary{}},
        {"\xEF\xBB\xBF\"k\" = \"v\";", Dictionary{{"k", "v"}}},
        {"{ entry = { cell = PSLinkCell; }; items = ( { isController = 1; } ); }",
         Dictionary{{"entry", Dictionary{{"cell", "PSLinkCell"}}},
                    {"items", Array{Dictionary{{"isController", "1"}}}}}},
    };
    for (const Case& testCase : cases) {
        std::optional<Value> read = PropertyList::parseOpenStep(testCase.text);
        ASSERT_TRUE(read) << testCase.text;
        EXPECT_TRUE(identical(*read, testCase.expected)) << testCase.text;
    }
}

TEST(PropertyListOpenStep, MalformedTextReadsAsNothing) {
    // The lone "c" fails for want of its semicolon, "<012>" because three digits leave half a
    // byte, and "( a ) b" because text follows the root.
    for (std::string_view text : {"\"unterminated", "a = b; /* open comment", "{ a = b; ", "( a b )", "( a, ",
                                  "a = ;", "a b;", "<0g>", "<012>", "{ (x) = y; }", "a = b; c",
                                  "\"\xC3\x28\"", "\"ends in backslash\\", "( a ) b", "#"})
        EXPECT_FALSE(PropertyList::parseOpenStep(text)) << text;
}
