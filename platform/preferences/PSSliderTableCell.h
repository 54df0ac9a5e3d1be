#pragma once

// A row with a slider between the specifier's "min" and "max" (0 and 1 when absent);
// each move hands the new real value to the row's pane.

#include "platform/preferences/PSTableCell.h"

#include <memory>

class UISlider;

class PSSliderTableCell : public PSTableCell {
public:
    PSSliderTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                      std::shared_ptr<PSSpecifier> specifier);

    const std::shared_ptr<UISlider>& control() const { return slider_; }
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;
    void setValue(const std::optional<foundation::Value>& value) override;

private:
    std::shared_ptr<UISlider> slider_;
};
