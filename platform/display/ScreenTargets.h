#pragma once

// The ids of one screen description and what they stand for, in the order the
// description lists them (top to bottom, screen first, then what covers it).

#include "platform/display/ScreenTarget.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace display {

class ScreenTargets {
public:
    // Records an element under a new id and returns it: "kind:scope" for the first element
    // of a kind in a scope, then "kind:scope.1", "kind:scope.2", ...
    std::string add(std::string_view kind, std::string_view scope, ScreenTarget target);
    const ScreenTarget* find(std::string_view id) const;
    // The first element of the top layer whose visible text is `text` (both without the
    // blanks around them) and whose kind is one of `kinds` (tried in that order of
    // preference); the id it has.
    std::optional<std::string> findByLabel(std::string_view text,
                                           const std::vector<ScreenTarget::Kind>& kinds) const;
    // The first element of a kind in the top layer (the table to scroll, the search bar).
    std::optional<std::string> firstOfKind(ScreenTarget::Kind kind) const;

    // The text field or search bar that has the keyboard focus, if any.
    const std::string& focus() const { return focus_; }
    void setFocus(std::string id) { focus_ = std::move(id); }
    int topLayer() const { return topLayer_; }
    void setTopLayer(int layer) { topLayer_ = layer; }

private:
    std::map<std::string, ScreenTarget, std::less<>> targets_;
    std::vector<std::string> order_;
    std::map<std::string, int, std::less<>> idCounts_;
    std::string focus_;
    int topLayer_ = 0;
};

} // namespace display
