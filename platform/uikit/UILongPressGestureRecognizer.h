#pragma once

// A press on a view: Began when the finger has rested long enough, Ended on release.

#include "platform/uikit/UIGestureRecognizer.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    explicit UILongPressGestureRecognizer(Action action);

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

    // Input: a whole press, as a person would make it (Began, then Ended).
    void userPress();
    // Input: the finger coming down (Began) and lifting (Ended), as two inputs. A lift
    // without a press before it is ignored.
    void userBeginPress();
    void userEndPress();

private:
    double minimumPressDuration_ = 0.5;
};
