/*
 * Declares the stack view's layout choices and the list they apply to. The arranged list is
 * separate from the inherited subviews, so a view can be a subview without being arranged.
 */
#pragma once

// A row or column of arranged views. The display lays them out; the model keeps the
// rules (axis, alignment, distribution, spacing).

#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

enum class UILayoutConstraintAxis : int { Horizontal = 0, Vertical = 1 };
// Placement across the axis. The numbers match UIKit's raw values, so keep them when adding
// entries. In a row, Leading means the top edge and Trailing the bottom.
enum class UIStackViewAlignment : int {
    Fill = 0,
    Leading = 1,
    FirstBaseline = 2,
    Center = 3,
    Trailing = 4,
    LastBaseline = 5
};
// Sharing of space along the axis: the Fill kinds resize the views, EqualSpacing evens the gaps
// and EqualCentering evens the distances between centres.
enum class UIStackViewDistribution : int {
    Fill = 0,
    FillEqually = 1,
    FillProportionally = 2,
    EqualSpacing = 3,
    EqualCentering = 4,
};

class UIStackView : public UIView {
public:
    explicit UIStackView(std::vector<std::shared_ptr<UIView>> arrangedSubviews = {});

    // A reference to the live list: copy it before adding or removing views in a loop.
    const std::vector<std::shared_ptr<UIView>>& arrangedSubviews() const { return arranged_; }
    // Also a subview.
    void addArrangedSubview(std::shared_ptr<UIView> view);
    // Stays a subview, as in UIKit.
    void removeArrangedSubview(const std::shared_ptr<UIView>& view);

    UILayoutConstraintAxis axis() const { return axis_; }
    void setAxis(UILayoutConstraintAxis axis);
    UIStackViewAlignment alignment() const { return alignment_; }
    void setAlignment(UIStackViewAlignment alignment);
    UIStackViewDistribution distribution() const { return distribution_; }
    void setDistribution(UIStackViewDistribution distribution);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

private:
    std::vector<std::shared_ptr<UIView>> arranged_;
    UILayoutConstraintAxis axis_ = UILayoutConstraintAxis::Horizontal;
    UIStackViewAlignment alignment_ = UIStackViewAlignment::Fill;
    UIStackViewDistribution distribution_ = UIStackViewDistribution::Fill;
    double spacing_ = 0;
};
