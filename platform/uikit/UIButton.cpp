/*
 * Keeps a button's titles, title colours and images in maps keyed by control state, all read
 * through one lookup, and turns a tap into control events.
 */
#include "platform/uikit/UIButton.h"

#include "platform/uikit/UIImage.h"
#include "platform/uikit/VisibleChange.h"

UIButton::UIButton(UIButtonType type) : type_(type) {}

// The state is matched as a whole, not bit by bit: a combined state without an entry of its own
// falls back to Normal, and failing that to an empty T.
template <typename T> T UIButton::forState(const std::map<unsigned, T>& values, unsigned state) {
    if (auto found = values.find(state); found != values.end()) {
        return found->second;
    }
    if (auto normal = values.find(UIControlStateNormal); normal != values.end()) {
        return normal->second;
    }
    return T{};
}

void UIButton::setTitle(std::string title, unsigned state) {
    titles_[state] = std::move(title);
    uikit::noteVisibleChange();
}

void UIButton::setTitleColor(std::optional<UIColor> color, unsigned state) {
    titleColors_[state] = color;
    uikit::noteVisibleChange();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, unsigned state) {
    images_[state] = std::move(image);
    uikit::noteVisibleChange();
}

std::optional<std::string> UIButton::titleForState(unsigned state) const {
    // forState would give an empty string here, so this check is what lets a button with no titles
    // report nullopt.
    if (titles_.empty()) {
        return std::nullopt;
    }
    return forState(titles_, state);
}

std::optional<UIColor> UIButton::titleColorForState(unsigned state) const {
    return forState(titleColors_, state);
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const {
    return forState(images_, state);
}

void UIButton::userTap() {
    if (!isEnabled() || isHidden() || !isUserInteractionEnabled()) {
        return;
    }
    sendActionsForControlEvents(UIControlEventTouchUpInside | UIControlEventPrimaryActionTriggered);
}
