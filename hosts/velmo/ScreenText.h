#pragma once

// A plain rendering of a screen description, one line per bar (with its title view's
// buttons), row, label or alert part, as `velmo ctl screen --text` prints it; and
// whether a text is on screen, as `velmo ctl wait` asks. Rows collapsed to (almost) no
// height are not on screen.
//
//   < Settings | Velmo | [Respring]
//   GENERAL
//   Enabled | [on]
//   Banner | >

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

class ScreenText {
public:
    explicit ScreenText(const nlohmann::json& description);

    // Each line's pieces: texts as shown, buttons as "[Title]", controls as "[on]",
    // "[0.5]", "[a|*b*|c]", "[text]".
    const std::vector<std::vector<std::string>>& lines() const { return lines_; }
    std::string rendered() const;
    // A piece equal to text, or a button titled text, both without the blanks around them.
    bool shows(std::string_view text) const;

private:
    void bar(const nlohmann::json& bar);
    void view(const nlohmann::json& view);
    void table(const nlohmann::json& table);
    void layer(const nlohmann::json& layer);
    void line(std::vector<std::string> pieces);
    static std::vector<std::string> cellPieces(const nlohmann::json& cell);
    // The controls inside a view ("[on]", "[0.5]", ...), depth first.
    static void controls(const nlohmann::json& view, std::vector<std::string>& pieces);

    std::vector<std::vector<std::string>> lines_;
};

} // namespace launcher
