#pragma once

// A row with a text field (hidden entry for the secure type); the text is handed to the
// row's pane when editing ends.

#include "platform/preferences/PSTableCell.h"

#include <memory>

class UITextField;

class PSEditableTableCell : public PSTableCell {
public:
    PSEditableTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                        std::shared_ptr<PSSpecifier> specifier);

    const std::shared_ptr<UITextField>& control() const { return field_; }
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;
    void setValue(const std::optional<foundation::Value>& value) override;

private:
    std::shared_ptr<UITextField> field_;
};
