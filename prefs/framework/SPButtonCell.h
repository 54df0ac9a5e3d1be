#pragma once

// A button row whose title takes the theme colour of the pane that shows it, else the
// platform's blue "#007AFF". The colour is applied at every access of the title label,
// so it follows the pane the row is shown on.

#include "platform/preferences/PSTableCell.h"

#include <memory>
#include <string_view>

class SPButtonCell : public PSTableCell {
public:
    static constexpr const char* defaultTitleColor = "#007AFF";

    using PSTableCell::PSTableCell;

    std::string_view className() const override { return "SPButtonCell"; }

    std::shared_ptr<UILabel> textLabel() override;
    // The base lets a button row's title follow the tint; this row's title shows the
    // colour its label is given instead.
    void refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;
};
