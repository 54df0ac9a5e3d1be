/*
 * Shows a specifier as a table row. A cell is built directly or by class name through
 * createNamed(); refreshCellContentsWithSpecifier() then fills in what depends on the row's type,
 * and setValue() writes the detail text. setValue() relies on the specifier stored by the
 * constructor or the last refresh.
 */
#include "platform/preferences/PSTableCell.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <charconv>

namespace {

// The factory is passed explicitly because the constructor needs arguments, and the default one
// can create only default-constructible classes.
const runtime::ClassRegistration<PSTableCell> registration{
    "PSTableCell", "", {}, &PSTableCell::factory<PSTableCell>};

bool showsDisclosure(PSCellType type) {
    return type == PSCellType::Link || type == PSCellType::LinkList;
}

bool isSelectable(PSCellType type) {
    switch (type) {
    case PSCellType::Link:
    case PSCellType::LinkList:
    case PSCellType::ListItem:
    case PSCellType::Button:
        return true;
    default:
        return false;
    }
}

} // namespace

PSTableCell::PSTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                         std::shared_ptr<PSSpecifier> specifier)
    : UITableViewCell(style, std::move(reuseIdentifier)), specifier_(std::move(specifier)) {}

UITableViewCellStyle PSTableCell::styleForCellType(PSCellType type) {
    return type == PSCellType::LinkList || type == PSCellType::TitleValue ? UITableViewCellStyle::Value1
                                                                          : UITableViewCellStyle::Default;
}

std::shared_ptr<PSTableCell> PSTableCell::createNamed(std::string_view className, UITableViewCellStyle style,
                                                      std::string reuseIdentifier,
                                                      std::shared_ptr<PSSpecifier> specifier) {
    // Registered factories take no parameters, so the arguments travel through NamedCreation,
    // where factory() reads them with current().
    const NamedCreation::Arguments arguments{std::move(specifier), style, std::move(reuseIdentifier)};
    return std::dynamic_pointer_cast<PSTableCell>(NamedCreation::create(className, arguments));
}

void PSTableCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    // Stored before the null check: a null specifier leaves the old label and image showing, but
    // makes setValue() do nothing.
    specifier_ = specifier;
    if (!specifier) {
        return;
    }
    const PSCellType type = specifier->cellType();
    textLabel()->setText(specifier->name());
    imageView()->setImage(specifier->iconImage());
    // Both branches are set each time, so a cell reused for another type loses its old arrow.
    setAccessoryType(showsDisclosure(type) ? UITableViewCellAccessoryType::DisclosureIndicator
                                           : UITableViewCellAccessoryType::None);
    setSelectionStyle(isSelectable(type) ? UITableViewCellSelectionStyle::Default
                                         : UITableViewCellSelectionStyle::None);
    setTextColorFollowsTintColor(type == PSCellType::Button);
}

void PSTableCell::setValue(const std::optional<foundation::Value>& value) {
    const auto& detail = detailTextLabel();
    if (!specifier_ || !detail) {
        return;
    }
    const PSCellType type = specifier_->cellType();
    if (type != PSCellType::LinkList && type != PSCellType::TitleValue) {
        return;
    }
    // A title for the value wins over its plain text: 2 shows as "Medium" if the specifier gives
    // it that title, otherwise as "2". No value clears the line.
    detail->setText(value ? specifier_->titleForValue(*value).value_or(textOfValue(*value)) : std::string());
}

std::string PSTableCell::textOfValue(const foundation::Value& value) {
    if (const std::string* text = value.asString()) {
        return *text;
    }
    if (value.type() == foundation::Value::Type::Integer) {
        return std::to_string(value.integerValue());
    }
    if (value.type() == foundation::Value::Type::Real) {
        char digits[32];
        // to_chars writes the shortest digits that read back as the same number, so 0.5 gives
        // "0.5"; 32 characters hold any double. It adds no terminator, hence the string is built
        // from the range.
        const auto end = std::to_chars(digits, digits + sizeof digits, value.doubleValue()).ptr;
        return std::string(digits, end);
    }
    return {};
}
