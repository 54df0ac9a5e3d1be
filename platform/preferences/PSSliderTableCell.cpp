#include "platform/preferences/PSSliderTableCell.h"

#include "platform/uikit/UISlider.h"

#include <algorithm>

namespace {

double numberProperty(const PSSpecifier& specifier, std::string_view key, double fallback) {
    const foundation::Value* value = specifier.propertyForKey(key);
    return value ? value->doubleValue() : fallback;
}

} // namespace

PSSliderTableCell::PSSliderTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                     std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style, std::move(reuseIdentifier), std::move(specifier)),
      slider_(std::make_shared<UISlider>()) {
    slider_->addAction(UIControlEventValueChanged, [this](UIControl&) {
        if (const auto& row = this->specifier()) {
            row->performSetterWithValue(slider_->value());
        }
    });
    setAccessoryView(slider_);
}

void PSSliderTableCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    PSTableCell::refreshCellContentsWithSpecifier(specifier);
    if (!specifier) {
        return;
    }
    const double minimum = numberProperty(*specifier, "min", 0);
    slider_->setMinimumValue(minimum);
    slider_->setMaximumValue(std::max(minimum, numberProperty(*specifier, "max", 1)));
}

void PSSliderTableCell::setValue(const std::optional<foundation::Value>& value) {
    slider_->setValue(value ? value->doubleValue() : slider_->minimumValue());
}
