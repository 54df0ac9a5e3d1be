// The launcher's pieces that need no device: the plain rendering of a screen that
// `velmo ctl screen --text` and `wait` use.

#include "hosts/velmo/ScreenText.h"

#include <gtest/gtest.h>

using launcher::ScreenText;
using nlohmann::json;

namespace {

// Feeds ScreenText hand-made JSON descriptions and checks its two answers: rendered(), which gives
// the screen as lines of text, and shows(), which tells whether one text is on it. cell() builds
// table rows, bannersScreen() puts them under a navigation bar with an alert on top, and
// importScreen() has a button in place of a title; the last test passes shapes that fit none of
// this. No device or other process is involved.
json cell(int section, int row, const std::string& title, double height, json accessoryView = nullptr) {
    return {{"id", "row:" + std::to_string(section) + "." + std::to_string(row)},
            {"section", section},
            {"row", row},
            {"height", height},
            {"text", {{"text", title}}},
            {"accessory", "disclosure"},
            {"accessoryView", accessoryView},
            {"content", json::array()}};
}

// A navigation screen with a grouped table, as the display describes the Banners pane.
json bannersScreen() {
    // The Position row is 0.01 high, which is how a collapsed row looks here: it is still in the
    // description, with its segments, but must not be rendered. The section's title and footer
    // frame the rows in the output.
    json table = {
        {"type", "table"},
        {"sections", json::array({{{"title", "Banner"}, {"footerTitle", "Takes effect after a respring."}}})},
        {"cells", json::array({
                      cell(0, 0, "Custom Banners", 44, {{"type", "switch"}, {"on", false}}),
                      cell(0, 1, "Position", 0.01,
                           {{"type", "segment"}, {"segments", {"Top", "Bottom"}}, {"selected", 1}}),
                      cell(0, 2, "Duration", 44, {{"type", "slider"}, {"value", 4.5}}),
                  })}};
    return {
        {"screen",
         {{"kind", "navigation"},
          {"bar", {{"title", "Banners"}, {"back", {{"title", "Velmo"}}}, {"right", {{"title", "Respring"}}}}},
          {"content", {{"type", "view"}, {"children", json::array({table})}}}}},
        {"layers",
         json::array({{{"kind", "alert"},
                       {"title", "Apply"},
                       {"message", "Do you want to respring now?"},
                       {"actions", json::array({{{"title", "Respring"}}, {{"title", "Cancel"}}})}}})}};
}

TEST(ScreenText, RendersWhatAPersonSees) {
    EXPECT_EQ(ScreenText(bannersScreen()).rendered(), "< Velmo | Banners | [Respring]\n"
                                                      "Banner\n"
                                                      "Custom Banners | [off] | >\n"
                                                      "Duration | [4.5] | >\n"
                                                      "Takes effect after a respring.\n"
                                                      "Apply\n"
                                                      "Do you want to respring now?\n"
                                                      "[Respring] | [Cancel]\n");
}

TEST(ScreenText, ShowsTextsAndButtonsButNotCollapsedRows) {
    // A piece must match a whole text, so "Custom" fails although "Custom Banners" is there.
    // Buttons match by their bare title and a control's state in its rendered form, "[off]"; "Top"
    // fails because its row is collapsed.
    ScreenText text(bannersScreen());
    const std::pair<const char*, bool> cases[] = {
        {"Custom Banners", true}, {"Respring", true},
        {"Cancel", true},         {"Do you want to respring now?", true},
        {"Position", false},      {"Custom", false},
        {"Top", false},           {"[off]", true},
    };
    for (const auto& [piece, shown] : cases)
        EXPECT_EQ(text.shows(piece), shown) << piece;
}

// The import screen's title view is a button whose title has blanks around it.
json importScreen() {
    json button = {{"type", "button"}, {"id", "button:title"}, {"title", "  Confirm  "}};
    return {{"screen",
             {{"kind", "navigation"},
              {"bar", {{"title", ""}, {"back", {{"title", "Velmo"}}}, {"titleView", button}}},
              {"content", {{"type", "view"}, {"children", json::array()}}}}},
            {"layers", json::array()}};
}

TEST(ScreenText, ListsTitleViewButtonsAndComparesTrimmedTexts) {
    ScreenText text(importScreen());
    // The rendering keeps the blanks of the button's title; only shows() trims, and it does so on
    // both sides, so the title matches with two blanks, one or none.
    EXPECT_EQ(text.rendered(), "< Velmo | [  Confirm  ]\n");
    for (const char* piece : {"Confirm", "  Confirm  ", " Confirm"})
        EXPECT_TRUE(text.shows(piece)) << '"' << piece << '"';
    EXPECT_FALSE(text.shows("Conf"));
}

TEST(ScreenText, ADescriptionOfAnotherShapeRendersNothingRatherThanFailing) {
    // Each is wrong at another depth: a null, an array, a text for the screen, and a number where
    // a table's sections belong. A type error thrown by the JSON library would fail the test here.
    for (const json& odd : {json(nullptr), json::array({1, 2}), json{{"screen", "text"}},
                            json{{"screen", {{"content", {{"type", "table"}, {"sections", 3}}}}}}})
        EXPECT_EQ(ScreenText(odd).rendered(), "") << odd.dump();
}

} // namespace
