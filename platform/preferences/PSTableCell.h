#pragma once

// The cell of a settings row: it shows its specifier's label, image and accessory, and
// the row's current value where the type shows one in the detail line (list choices,
// title-value rows). The rows with a control have subclasses; a cell class a specifier
// file names ("cellClass") is a subclass registered with the runtime.

#include "platform/foundation/Value.h"
#include "platform/preferences/NamedCreation.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/runtime/Object.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PSTableCell : public UITableViewCell, public runtime::Object {
public:
    PSTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                std::shared_ptr<PSSpecifier> specifier);

    // The framework's style for a type: a value line for list choices and title-value rows.
    static UITableViewCellStyle styleForCellType(PSCellType type);
    // A cell of a class registered by name; null when the name is unknown or not a cell.
    static std::shared_ptr<PSTableCell> createNamed(std::string_view className, UITableViewCellStyle style,
                                                    std::string reuseIdentifier,
                                                    std::shared_ptr<PSSpecifier> specifier);
    // The factory to register a cell class with:
    //   runtime::ClassRegistration<SPCreditCell>{"SPCreditCell", "PSTableCell", {...},
    //                                            &PSTableCell::factory<SPCreditCell>};
    template <typename Cell> static std::shared_ptr<runtime::Object> factory() {
        const NamedCreation::Arguments* arguments = NamedCreation::current();
        return arguments ? std::make_shared<Cell>(arguments->style, arguments->reuseIdentifier,
                                                  arguments->specifier)
                         : nullptr;
    }

    std::string_view className() const override { return "PSTableCell"; }

    const std::shared_ptr<PSSpecifier>& specifier() const { return specifier_; }
    // Shows the specifier (it becomes the cell's): label, image, accessory and selection.
    // Subclasses call the base first.
    virtual void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier);
    // Shows the row's current value; nullopt when nothing is stored and there is no default.
    virtual void setValue(const std::optional<foundation::Value>& value);

protected:
    // A value as the row shows it in text: texts as they are, numbers in decimal.
    static std::string textOfValue(const foundation::Value& value);

private:
    std::shared_ptr<PSSpecifier> specifier_;
};
