#include "platform/uikit/TextLayout.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const UIFont footerFont = UIFont::systemFontOfSize(13);

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int index = 0; index < times; ++index)
        text += piece;
    return text;
}

TEST(TextLayout, HanBreaksBetweenAnyTwoCharactersAtAFullEmEach) {
    // Han characters are one em wide: 20 of them at 13 points need 260 points.
    const std::string han = repeated("通知", 10);
    const std::vector<std::pair<double, int>> cases = {{261, 1}, {259, 2}, {130.5, 2}, {129, 3}, {13, 20}};
    for (const auto& [width, lines] : cases)
        EXPECT_EQ(TextLayout::lineCount(han, footerFont, width), lines) << width;
}

TEST(TextLayout, LatinBreaksAfterSpacesAndALongWordWhereItMust) {
    EXPECT_EQ(TextLayout::lineCount("", footerFont, 100), 0);
    const std::string sentence = "Filters hide or keep notifications by their text";
    EXPECT_EQ(TextLayout::lineCount(sentence, footerFont, 10000), 1);
    const int narrow = TextLayout::lineCount(sentence, footerFont, 120);
    EXPECT_GT(narrow, 2);
    EXPECT_LE(narrow, 8) << "one word a line at most";
    // Spaces at a line's end hang past it instead of starting a line of their own.
    EXPECT_EQ(TextLayout::lineCount("Filters          ", footerFont, 50), 1);
    const std::string word = repeated("m", 40);
    EXPECT_GE(TextLayout::lineCount(word, footerFont, 100), 3) << "a word wider than a line breaks";
    EXPECT_EQ(TextLayout::lineCount(word, UIFont::boldSystemFontOfSize(13), 10000), 1);
}

} // namespace
