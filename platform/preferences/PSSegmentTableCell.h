#pragma once

// A row of segments, one per choice of the specifier; tapping one hands its value (from
// "validValues") to the row's pane.

#include "platform/preferences/PSTableCell.h"

#include <memory>

class UISegmentedControl;

class PSSegmentTableCell : public PSTableCell {
public:
    PSSegmentTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                       std::shared_ptr<PSSpecifier> specifier);

    const std::shared_ptr<UISegmentedControl>& control() const { return segments_; }
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;
    void setValue(const std::optional<foundation::Value>& value) override;

private:
    void segmentChosen();

    std::shared_ptr<UISegmentedControl> segments_;
};
