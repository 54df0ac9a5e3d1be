/*
 * Keeps the titles and the selection consistent: the selected index is either noSegment or a valid
 * position in the titles.
 */
#include "platform/uikit/UISegmentedControl.h"

#include "platform/uikit/VisibleChange.h"

#include <algorithm>

UISegmentedControl::UISegmentedControl(std::vector<std::string> items)
    : UIControl(CGRect(0, 0, 200, 32)), titles_(std::move(items)) {}

std::string UISegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? titles_[index] : std::string();
}

void UISegmentedControl::insertSegmentWithTitle(std::string title, int index, bool) {
    // An index out of range is pulled in: 99 with three segments appends at 3, and -5 inserts at
    // 0.
    const int position = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + position, std::move(title));
    // Keeps the same title selected: with segment 1 selected, an insertion at 0 moves the
    // selection to 2.
    if (selected_ >= position) {
        ++selected_;
    }
    uikit::noteVisibleChange();
}

void UISegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = noSegment;
    uikit::noteVisibleChange();
}

void UISegmentedControl::setSelectedSegmentIndex(int index) {
    uikit::setVisibleValue(selected_, index >= 0 && index < numberOfSegments() ? index : noSegment);
}

void UISegmentedControl::userSelectSegment(int index) {
    if (!isEnabled() || index < 0 || index >= numberOfSegments()) {
        return;
    }
    // Tapping the segment already selected still sends the events.
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventPrimaryActionTriggered);
}
