/*
 * Passes a boolean both ways between the row and its switch: setValue() sets the switch, and
 * flipping it calls the specifier's setter.
 */
#include "platform/preferences/PSSwitchTableCell.h"

#include "platform/uikit/UISwitch.h"

PSSwitchTableCell::PSSwitchTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                     std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style, std::move(reuseIdentifier), std::move(specifier)),
      switch_(std::make_shared<UISwitch>()) {
    // The cell owns the switch, so the handler never outlives the cell.
    switch_->addAction(UIControlEventValueChanged, [this](UIControl&) {
        // Read at each flip, so a refreshed cell writes to its current row.
        if (const auto& row = this->specifier()) {
            row->performSetterWithValue(switch_->isOn());
        }
    });
    setAccessoryView(switch_);
}

void PSSwitchTableCell::setValue(const std::optional<foundation::Value>& value) {
    // No value shows as off.
    switch_->setOn(value && value->boolValue());
}
