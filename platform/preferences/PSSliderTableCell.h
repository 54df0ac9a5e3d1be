#pragma once

// A row with a slider between the specifier's "min" and "max" (0 and 1 when absent);
// each move hands the new real value to the row's pane. With "showValue" the row shows
// the current value beside the slider, with at most two decimals.

#include "platform/preferences/PSTableCell.h"

#include <memory>

class UILabel;
class UISlider;

class PSSliderTableCell : public PSTableCell {
public:
    PSSliderTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                      std::shared_ptr<PSSpecifier> specifier);

    const std::shared_ptr<UISlider>& control() const { return slider_; }
    // Hidden unless the row's "showValue" is true.
    const std::shared_ptr<UILabel>& valueLabel() const { return valueLabel_; }
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;
    void setValue(const std::optional<foundation::Value>& value) override;

private:
    void showValue();

    std::shared_ptr<UISlider> slider_;
    std::shared_ptr<UILabel> valueLabel_;
};
