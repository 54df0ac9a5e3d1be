#pragma once

// A haptic tap of some strength; each impact is recorded.

enum class UIImpactFeedbackStyle : int { Light = 0, Medium = 1, Heavy = 2, Soft = 3, Rigid = 4 };

class UIImpactFeedbackGenerator {
public:
    explicit UIImpactFeedbackGenerator(UIImpactFeedbackStyle style = UIImpactFeedbackStyle::Medium);

    UIImpactFeedbackStyle style() const { return style_; }
    // Wakes the haptic engine on a device; nothing to do here.
    void prepare() {}
    void impactOccurred();

private:
    UIImpactFeedbackStyle style_;
};
