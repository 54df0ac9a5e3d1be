#pragma once

// A row of titled segments, one of them (or none) selected.

#include "platform/uikit/UIControl.h"

#include <string>
#include <vector>

class UISegmentedControl : public UIControl {
public:
    static constexpr int noSegment = -1;

    explicit UISegmentedControl(std::vector<std::string> items = {});

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegmentAtIndex(int index) const;
    void insertSegmentWithTitle(std::string title, int index, bool animated = false);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(int index);

    // Input: the user taps a segment; value-changed and primary-action events follow.
    void userSelectSegment(int index);

private:
    std::vector<std::string> titles_;
    int selected_ = noSegment;
};
