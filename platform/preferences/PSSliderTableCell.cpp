/*
 * Keeps a slider and a text label in step for a numeric setting. Refreshing sets the range and the
 * label's visibility from the specifier, and setValue then positions the slider. A user's move
 * updates the label first and then sends the number out through the specifier.
 */
#include "platform/preferences/PSSliderTableCell.h"

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISlider.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

double numberProperty(const PSSpecifier& specifier, std::string_view key, double fallback) {
    const foundation::Value* value = specifier.propertyForKey(key);
    return value ? value->doubleValue() : fallback;
}

// 4 as "4", 0.8 as "0.8", 13.337 as "13.34".
std::string numberText(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", number);
    std::string shown(text);
    // Trailing zeros go first, then a bare point: "4.00" becomes "4." and then "4". The point
    // stops the trimming, so "100.00" keeps the zeros of 100.
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.')
        shown.pop_back();
    // A small negative such as -0.001 is printed as "-0.00" and trimmed to "-0", which is shown as
    // "0".
    return shown == "-0" ? "0" : shown;
}

} // namespace

PSSliderTableCell::PSSliderTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                     std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style, std::move(reuseIdentifier), std::move(specifier)),
      slider_(std::make_shared<UISlider>()), valueLabel_(std::make_shared<UILabel>()) {
    slider_->addAction(UIControlEventValueChanged, [this](UIControl&) {
        showValue();
        // Without this-> the name would mean the constructor's parameter, which has been moved
        // from.
        if (const auto& row = this->specifier()) {
            row->performSetterWithValue(slider_->value());
        }
    });
    setAccessoryView(slider_);
    valueLabel_->setTextColor(UIColor::secondaryLabelColor());
    valueLabel_->setHidden(true);
    contentView()->addSubview(valueLabel_);
}

void PSSliderTableCell::showValue() {
    valueLabel_->setText(numberText(slider_->value()));
}

void PSSliderTableCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    PSTableCell::refreshCellContentsWithSpecifier(specifier);
    if (!specifier) {
        return;
    }
    const double minimum = numberProperty(*specifier, "min", 0);
    slider_->setMinimumValue(minimum);
    // The maximum is never below the minimum: a "min" of 5 with no "max" gives the range 5 to 5,
    // not 5 to 1.
    slider_->setMaximumValue(std::max(minimum, numberProperty(*specifier, "max", 1)));
    const foundation::Value* shows = specifier->propertyForKey("showValue");
    valueLabel_->setHidden(shows == nullptr || !shows->boolValue());
}

void PSSliderTableCell::setValue(const std::optional<foundation::Value>& value) {
    // A missing value puts the slider at its minimum, so a reused cell does not keep the last
    // row's position. The label is then filled from the slider itself, not from the argument, and
    // so matches what the control holds.
    slider_->setValue(value ? value->doubleValue() : slider_->minimumValue());
    showValue();
}
