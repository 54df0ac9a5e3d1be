/*
 * Maps between a segment's position and the value at the same position in the specifier's choices.
 * Refreshing rebuilds the segments from the titles, setValue selects the segment for a value, and
 * a user's tap sends the matching value out through the specifier.
 */
#include "platform/preferences/PSSegmentTableCell.h"

#include "platform/uikit/UISegmentedControl.h"

PSSegmentTableCell::PSSegmentTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                       std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style, std::move(reuseIdentifier), std::move(specifier)),
      segments_(std::make_shared<UISegmentedControl>()) {
    segments_->addAction(UIControlEventValueChanged, [this](UIControl&) { segmentChosen(); });
    setAccessoryView(segments_);
}

void PSSegmentTableCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    PSTableCell::refreshCellContentsWithSpecifier(specifier);
    // A reused cell still has the previous row's segments, and new ones would be appended after
    // them.
    segments_->removeAllSegments();
    if (!specifier) {
        return;
    }
    for (const std::string& title : specifier->titles()) {
        segments_->insertSegmentWithTitle(title, segments_->numberOfSegments());
    }
}

// Selects the first equal value, so duplicates resolve to the lowest index. No value, or one that
// is not among the choices, leaves no segment selected.
void PSSegmentTableCell::setValue(const std::optional<foundation::Value>& value) {
    int chosen = UISegmentedControl::noSegment;
    if (value && specifier()) {
        const foundation::Array& values = specifier()->values();
        for (std::size_t index = 0; index < values.size() && chosen == UISegmentedControl::noSegment;
             ++index) {
            if (values[index] == *value) {
                chosen = static_cast<int>(index);
            }
        }
    }
    segments_->setSelectedSegmentIndex(chosen);
}

void PSSegmentTableCell::segmentChosen() {
    const auto& row = specifier();
    const int index = segments_->selectedSegmentIndex();
    // Segments are counted by titles, so the index is checked against the values as well; a title
    // without a value sends nothing.
    if (row && index >= 0 && static_cast<std::size_t>(index) < row->values().size()) {
        row->performSetterWithValue(row->values()[index]);
    }
}
