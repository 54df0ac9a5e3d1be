#pragma once

// A row with an on/off switch; flipping it hands the new boolean to the row's pane.

#include "platform/preferences/PSTableCell.h"

#include <memory>

class UISwitch;

class PSSwitchTableCell : public PSTableCell {
public:
    PSSwitchTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                      std::shared_ptr<PSSpecifier> specifier);

    const std::shared_ptr<UISwitch>& control() const { return switch_; }
    void setValue(const std::optional<foundation::Value>& value) override;

private:
    std::shared_ptr<UISwitch> switch_;
};
