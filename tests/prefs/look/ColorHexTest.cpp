/*
 * Pins down two ways of turning hex text into a colour, each with its own table of texts and
 * expected results. colorFromHex picks the layout from the length of the text, while
 * colorFromHexString drops one character and reads the rest as an opaque colour.
 */
#include "prefs/framework/UIColorHex.h"
#include "tests/prefs/look/LookPane.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Channels run from 0 to 1 and are compared for equality, so the tables write them as quotients of
// 255.
struct HexCase {
    std::string text;
    UIColor expected;
};

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, GivesTheColourOfItsLayout) {
    EXPECT_EQ(UIColorHex::colorFromHex(GetParam().text), GetParam().expected) << GetParam().text;
}

// In the short layouts a digit is doubled, so F becomes FF. With eight digits the last pair is
// alpha: 80 gives 128 / 255.
INSTANTIATE_TEST_SUITE_P(Texts, ColorFromHex,
                         ::testing::Values(HexCase{"#007AFF", UIColor(0, 122 / 255.0, 1, 1)},
                                           HexCase{"007AFF", UIColor(0, 122 / 255.0, 1, 1)},
                                           HexCase{"#FFF", UIColor(1, 1, 1, 1)},
                                           HexCase{"#F00F", UIColor(1, 0, 0, 1)},
                                           HexCase{"#00000080", UIColor(0, 0, 0, 128 / 255.0)},
                                           // Lengths without a layout are fully transparent.
                                           HexCase{"#12345", UIColor(0, 0, 0, 0)},
                                           HexCase{"#", UIColor(0, 0, 0, 0)},
                                           HexCase{"#123456789", UIColor(0, 0, 0, 0)},
                                           // Digits are read up to the first other character; the whole
                                           // length still picks the layout.
                                           HexCase{"#12G456", UIColor(0, 0, 0x12 / 255.0, 1)},
                                           HexCase{"#zzzzzz", UIColor(0, 0, 0, 1)}));

// A separate suite, because the same text can differ: "#FFF" is white above but not here.
class ColorFromHexString : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHexString, SkipsTheFirstCharacterAndIsOpaque) {
    EXPECT_EQ(UIColorHex::colorFromHexString(GetParam().text), GetParam().expected) << GetParam().text;
}

// What is left counts as one number: F0000 is 0x0F0000, so red is 15, and FFF is 0x000FFF, so
// green is 0x0F and blue is full.
INSTANTIATE_TEST_SUITE_P(Texts, ColorFromHexString,
                         ::testing::Values(HexCase{"#FF0000", UIColor(1, 0, 0, 1)},
                                           // Without the sign the first digit goes: F0000.
                                           HexCase{"FF0000", UIColor(15 / 255.0, 0, 0, 1)},
                                           // The length is not consulted.
                                           HexCase{"#FFF", UIColor(0, 0x0F / 255.0, 1, 1)},
                                           HexCase{"", UIColor(0, 0, 0, 1)}));

} // namespace
