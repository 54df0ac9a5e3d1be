/*
 * Shows a text field as the cell's accessory view and ties it to a specifier: a refresh configures
 * the field, setValue() fills in its text, and the end of editing hands the text to the
 * specifier's setter.
 */
#include "platform/preferences/PSEditableTableCell.h"

#include "platform/uikit/UITextField.h"

namespace {

// The first flag set wins: with both isURL and isNumeric, the URL keyboard is chosen.
UIKeyboardType keyboardTypeOf(const PSSpecifier& specifier) {
    if (specifier.boolPropertyForKey("isURL")) {
        return UIKeyboardType::URL;
    }
    if (specifier.boolPropertyForKey("isEmail")) {
        return UIKeyboardType::EmailAddress;
    }
    if (specifier.boolPropertyForKey("isNumeric")) {
        return UIKeyboardType::NumberPad;
    }
    return UIKeyboardType::Default;
}

} // namespace

PSEditableTableCell::PSEditableTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                         std::shared_ptr<PSSpecifier> specifier)
    : PSTableCell(style, std::move(reuseIdentifier), std::move(specifier)),
      field_(std::make_shared<UITextField>()) {
    field_->addAction(UIControlEventEditingDidEnd, [this](UIControl&) {
        // Asked for when editing ends, so the text goes to the cell's specifier of that moment.
        // The constructor's parameter of the same name has been moved from.
        if (const auto& row = this->specifier()) {
            row->performSetterWithValue(field_->text());
        }
    });
    setAccessoryView(field_);
}

void PSEditableTableCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    PSTableCell::refreshCellContentsWithSpecifier(specifier);
    if (!specifier) {
        return;
    }
    field_->setSecureTextEntry(specifier->cellType() == PSCellType::SecureEditText);
    // A missing placeholder is set as empty, so one from an earlier specifier does not linger.
    field_->setPlaceholder(specifier->stringPropertyForKey("placeholder").value_or(""));
    field_->setKeyboardType(keyboardTypeOf(*specifier));
}

void PSEditableTableCell::setValue(const std::optional<foundation::Value>& value) {
    // No value clears the field.
    field_->setText(value ? textOfValue(*value) : std::string());
}
