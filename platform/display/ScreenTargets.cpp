/*
 * Names the elements of a screen description and finds them again by id, label or kind. add stores
 * each target under its id and notes the order of arrival; findByLabel and firstOfKind walk that
 * order, so the earliest match wins, and look only at the top layer. find ignores layers.
 */
#include "platform/display/ScreenTargets.h"

#include "platform/foundation/Assert.h"
#include "platform/foundation/Blanks.h"

namespace display {

std::string ScreenTargets::add(std::string_view kind, std::string_view scope, ScreenTarget target) {
    std::string id(kind);
    if (!scope.empty()) {
        id += ':';
        id += scope;
    }
    // The count belongs to the id without its suffix: the first "row:a" stays as it is, the next
    // becomes "row:a.1".
    if (const int count = idCounts_[id]++; count > 0) {
        id += '.';
        id += std::to_string(count);
    }
    // An input finds its element by id alone, so an id names one element of the screen.
    [[maybe_unused]] const bool unique = targets_.emplace(id, std::move(target)).second;
    VELMO_ASSERT(unique);
    order_.push_back(id);
    return id;
}

const ScreenTarget* ScreenTargets::find(std::string_view id) const {
    const auto found = targets_.find(id);
    return found == targets_.end() ? nullptr : &found->second;
}

std::optional<std::string> ScreenTargets::findByLabel(std::string_view text,
                                                      const std::vector<ScreenTarget::Kind>& kinds) const {
    // Blanks around either text are ignored; otherwise the match is exact, case included.
    const std::string_view wanted = foundation::Blanks::trimmed(text);
    for (const auto kind : kinds) {
        for (const auto& id : order_) {
            const ScreenTarget& target = targets_.find(id)->second;
            if (target.kind == kind && target.layer == topLayer_ &&
                foundation::Blanks::trimmed(target.label) == wanted) {
                return id;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> ScreenTargets::firstOfKind(ScreenTarget::Kind kind) const {
    for (const auto& id : order_) {
        const ScreenTarget& target = targets_.find(id)->second;
        if (target.kind == kind && target.layer == topLayer_) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace display
