/*
 * Keeps the arranged views in the order they were added, with no nulls or duplicates, beside the
 * layout rules. No frames are computed here.
 */
#include "platform/uikit/UIStackView.h"

#include "platform/uikit/VisibleChange.h"

#include <algorithm>

using uikit::setVisibleValue;

UIStackView::UIStackView(std::vector<std::shared_ptr<UIView>> arrangedSubviews) {
    for (auto& view : arrangedSubviews) {
        // Goes through the same checks as a later add, so {a, null, a} gives one entry.
        addArrangedSubview(std::move(view));
    }
}

void UIStackView::addArrangedSubview(std::shared_ptr<UIView> view) {
    // Adding a view again leaves it at its first position.
    if (!view || std::ranges::find(arranged_, view) != arranged_.end()) {
        return;
    }
    arranged_.push_back(view);
    addSubview(std::move(view));
}

void UIStackView::removeArrangedSubview(const std::shared_ptr<UIView>& view) {
    // Matches by pointer; an unknown view removes nothing.
    std::erase(arranged_, view);
    uikit::noteVisibleChange();
}

void UIStackView::setAxis(UILayoutConstraintAxis axis) {
    setVisibleValue(axis_, axis);
}
void UIStackView::setAlignment(UIStackViewAlignment alignment) {
    setVisibleValue(alignment_, alignment);
}
void UIStackView::setDistribution(UIStackViewDistribution distribution) {
    setVisibleValue(distribution_, distribution);
}
void UIStackView::setSpacing(double spacing) {
    setVisibleValue(spacing_, spacing);
}
