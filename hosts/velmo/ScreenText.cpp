/*
 * Turns the JSON description of a screen into lines of text pieces, which can be printed whole or
 * searched for one text. The constructor walks the description once, the screen first and then the
 * layers over it, and fills lines_; rendered() and shows() only read that. Two walks share the
 * work: view() gives the things it finds lines of their own, while controls() gathers what belongs
 * on one line, such as a table row or the bar. Both end in line(), which drops empty pieces, so
 * the code before it can pass on absent texts without checking.
 */
#include "hosts/velmo/ScreenText.h"

#include "platform/foundation/Blanks.h"

#include <sstream>

namespace launcher {

using nlohmann::json;

namespace {

// Collapsed rows keep a height of 0.01 point so the table can animate them.
constexpr double visibleRowHeight = 1.0;

// Empty for a missing key, a value of another type or an object that is not one, so callers need
// no checks. The key is tested first because operator[] on a const json must not be given an
// absent key.
std::string textOf(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key))
        return {};
    const json& value = object[key];
    if (value.is_string())
        return value.get<std::string>();
    // A label's description: {"text": ...}.
    if (value.is_object() && value.contains("text") && value["text"].is_string())
        return value["text"].get<std::string>();
    return {};
}

std::string typeOf(const json& view) {
    return textOf(view, "type");
}

// Marks something that can be operated. shows() takes this same form apart again, so the two must
// change together.
std::string bracketed(const std::string& text) {
    return "[" + text + "]";
}

// The stream's default format keeps six significant digits and drops trailing zeros: 3.0 becomes
// "3" and 0.25 stays "0.25".
std::string numberText(const json& number) {
    std::ostringstream text;
    text << number.get<double>();
    return text.str();
}

// The control of a view as one piece; empty when the view is no control.
std::string controlPiece(const json& view) {
    std::string type = typeOf(view);
    if (type == "switch")
        return view.value("on", false) ? "[on]" : "[off]";
    // A slider without a numeric value gives no piece, and view() then goes on to its children.
    if (type == "slider" && view.contains("value") && view["value"].is_number())
        return bracketed(numberText(view["value"]));
    if (type == "segment" && view.contains("segments") && view["segments"].is_array()) {
        std::string text;
        // Without a selected index, -1 matches no segment and none is starred. With segments A and
        // B and selected 1 the piece is "[A|*B*]".
        int selected = view.value("selected", -1);
        for (std::size_t index = 0; index < view["segments"].size(); ++index) {
            const json& title = view["segments"][index];
            std::string name = title.is_string() ? title.get<std::string>() : "";
            text += (index ? "|" : "") + (static_cast<int>(index) == selected ? "*" + name + "*" : name);
        }
        return bracketed(text);
    }
    // What was typed goes before the placeholder. With neither, the piece is "[]", which is not
    // empty, so the field still counts as a control.
    if (type == "field" || type == "search") {
        std::string text = textOf(view, "text");
        return bracketed(text.empty() ? textOf(view, "placeholder") : text);
    }
    return {};
}

// Returns a reference into the view, which must outlive its use. The empty array is static so that
// the reference stays valid in the other case too.
const json& childrenOf(const json& view, const char* key) {
    static const json none = json::array();
    return view.is_object() && view.contains(key) && view[key].is_array() ? view[key] : none;
}

} // namespace

ScreenText::ScreenText(const json& description) {
    if (!description.is_object())
        return;
    if (description.contains("screen") && description["screen"].is_object())
        layer(description["screen"]);
    // The covering layers follow in the order they are listed, below the screen's own lines.
    for (const json& covering : childrenOf(description, "layers"))
        layer(covering);
}

// Puts " | " between the pieces of a line and ends every line with a newline, the last one too.
std::string ScreenText::rendered() const {
    std::string text;
    for (const auto& pieces : lines_) {
        for (std::size_t index = 0; index < pieces.size(); ++index)
            text += (index ? " | " : "") + pieces[index];
        text += "\n";
    }
    return text;
}

// Compares whole pieces, not parts of them: "Save" finds "Save" and "[Save]", but not "Save as".
// Blanks around either text do not count.
bool ScreenText::shows(std::string_view text) const {
    using foundation::Blanks;
    const std::string_view wanted = Blanks::trimmed(text);
    for (const auto& pieces : lines_) {
        for (std::string_view piece : pieces) {
            // The length test keeps size() - 2 from wrapping below zero.
            const bool bracketed = piece.size() >= 2 && piece.front() == '[' && piece.back() == ']';
            if (Blanks::trimmed(piece) == wanted ||
                (bracketed && Blanks::trimmed(piece.substr(1, piece.size() - 2)) == wanted))
                return true;
        }
    }
    return false;
}

// Adds one line, or none when all its pieces are empty. "[]" is not empty, so a button without a
// title keeps its place.
void ScreenText::line(std::vector<std::string> pieces) {
    std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
    if (!pieces.empty())
        lines_.push_back(std::move(pieces));
}

// Each kind keeps its texts under other keys, so each has a branch; a kind not named here, or
// none, is read as a screen with a bar and content.
void ScreenText::layer(const json& layer) {
    std::string kind = textOf(layer, "kind");
    if (kind == "alert" || kind == "action-sheet") {
        line({textOf(layer, "title")});
        line({textOf(layer, "message")});
        for (const json& field : childrenOf(layer, "fields"))
            view(field);
        std::vector<std::string> actions;
        for (const json& action : childrenOf(layer, "actions"))
            actions.push_back(bracketed(textOf(action, "title")));
        line(std::move(actions));
    } else if (kind == "dialog") {
        view(layer.value("content", json()));
        std::vector<std::string> buttons;
        for (const json& button : childrenOf(layer, "buttons"))
            buttons.push_back(bracketed(textOf(button, "title")));
        line(std::move(buttons));
    } else if (kind == "share") {
        std::vector<std::string> items{textOf(layer, "title")};
        // The first key present decides, in the order name, url, text.
        for (const json& item : childrenOf(layer, "items"))
            items.push_back(textOf(item, item.contains("name")  ? "name"
                                         : item.contains("url") ? "url"
                                                                : "text"));
        line(std::move(items));
    } else if (kind == "picker") {
        line({textOf(layer, "chooseTitle"), bracketed(textOf(layer, "cancelTitle"))});
    } else {
        if (layer.contains("bar") && layer["bar"].is_object())
            bar(layer["bar"]);
        view(layer.value("content", json()));
    }
}

// Pieces run from left to right, for example "< Settings | General | [Edit]", and the search field
// gets a line of its own below.
void ScreenText::bar(const json& bar) {
    std::vector<std::string> pieces;
    if (bar.contains("back") && bar["back"].is_object())
        pieces.push_back("< " + textOf(bar["back"], "title"));
    if (bar.contains("left") && bar["left"].is_object())
        pieces.push_back(bracketed(textOf(bar["left"], "title")));
    pieces.push_back(textOf(bar, "title"));
    controls(bar.value("titleView", json()), pieces);
    if (bar.contains("right") && bar["right"].is_object())
        pieces.push_back(bracketed(textOf(bar["right"], "title")));
    line(std::move(pieces));
    // Wrapped as a view of type search, so that controlPiece() makes the choice between text and
    // placeholder here as well.
    if (bar.contains("search") && bar["search"].is_object())
        line({controlPiece(json{{"type", "search"},
                                {"text", textOf(bar["search"], "text")},
                                {"placeholder", textOf(bar["search"], "placeholder")}})});
}

// A hidden view is left out with everything inside it. Tables, labels, titled buttons and controls
// end the walk at that view; any other view is only a container and its children are visited.
void ScreenText::view(const json& view) {
    if (!view.is_object() || view.value("hidden", false))
        return;
    std::string type = typeOf(view);
    if (type == "table")
        return table(view);
    if (type == "label")
        return line({textOf(view, "text")});
    if (type == "button") {
        // A button without a title falls through to its children, where its label may be.
        std::string title = textOf(view, "title");
        if (!title.empty())
            return line({bracketed(title)});
    }
    if (std::string control = controlPiece(view); !control.empty())
        return line({textOf(view, "label"), control});
    for (const char* key : {"children", "arranged"}) {
        for (const json& child : childrenOf(view, key))
            this->view(child);
    }
}

// Prints from top to bottom: the table's header, each section with its header, title, rows and
// footers, then the table's footer.
void ScreenText::table(const json& table) {
    this->view(table.value("header", json()));
    const json& sections = childrenOf(table, "sections");
    for (std::size_t index = 0; index < sections.size(); ++index) {
        const json& section = sections[index];
        this->view(section.value("headerView", json()));
        line({textOf(section, "title")});
        // The cells are one flat list that names the section by index, so each section goes
        // through all of them. A cell without a section or a height matches nothing: the defaults
        // are -1 and 0.
        for (const json& cell : childrenOf(table, "cells")) {
            if (cell.value("section", -1) == static_cast<int>(index) &&
                cell.value("height", 0.0) >= visibleRowHeight)
                line(cellPieces(cell));
        }
        line({textOf(section, "footerTitle")});
        this->view(section.value("footerView", json()));
    }
    this->view(table.value("footer", json()));
}

// The order is text, detail, controls, then the mark at the row's end: a row with a switch gives
// "Sound | [on]", one that leads on "Language | English | >".
std::vector<std::string> ScreenText::cellPieces(const json& cell) {
    std::vector<std::string> pieces{textOf(cell, "text"), textOf(cell, "detail")};
    for (const char* key : {"accessoryView", "content"})
        controls(cell.value(key, json()), pieces);
    std::string accessory = textOf(cell, "accessory");
    if (accessory == "disclosure")
        pieces.push_back(">");
    else if (accessory == "checkmark")
        pieces.push_back("✓");
    return pieces;
}

// Appends to the caller's line instead of starting new ones. It accepts an array, a single view or
// null, so an absent titleView or accessoryView adds nothing.
void ScreenText::controls(const json& view, std::vector<std::string>& pieces) {
    if (view.is_array()) {
        for (const json& child : view)
            controls(child, pieces);
        return;
    }
    if (!view.is_object())
        return;
    if (std::string control = controlPiece(view); !control.empty()) {
        // The walk stops at a control, whose piece already stands for what is inside it; buttons
        // and labels below do not stop it.
        pieces.push_back(control);
        return;
    }
    if (typeOf(view) == "button")
        pieces.push_back(bracketed(textOf(view, "title")));
    if (typeOf(view) == "label")
        pieces.push_back(textOf(view, "text"));
    for (const char* key : {"children", "arranged"}) {
        for (const json& child : childrenOf(view, key))
            controls(child, pieces);
    }
}

} // namespace launcher
