#pragma once

// A row offering two or more visual styles side by side, each an AppearanceTypeStackView
// made from one entry of the specifier's "options" ({image, text}); exactly the one
// whose index is stored under the row's key is marked. Identical entries share the
// index of the first of them.

#include "platform/foundation/Value.h"
#include "platform/preferences/PSTableCell.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class AppearanceTypeStackView;
class UIStackView;

namespace foundation {
class Bundle;
}

class AppearanceSelectionTableCell : public PSTableCell {
public:
    static constexpr const char* reuseIdentifier = "AppearanceSelectionTableCell";
    static constexpr double optionSpacing = 60;
    static constexpr double optionInset = 16;

    AppearanceSelectionTableCell(UITableViewCellStyle style, std::string reuseIdentifier,
                                 std::shared_ptr<PSSpecifier> specifier);
    // The default style and the reuse identifier "AppearanceSelectionTableCell".
    explicit AppearanceSelectionTableCell(std::shared_ptr<PSSpecifier> specifier);
    ~AppearanceSelectionTableCell() override;

    std::string_view className() const override { return "AppearanceSelectionTableCell"; }

    // Marks the options whose index is type, and unmarks the others.
    void updateForType(std::int32_t type);

    // The container fills the cell's height, centred; each option sits 16 below its top
    // and 16 above its bottom, 60 from the next.
    void layoutSubviews() override;

    const foundation::Array& options() const { return options_; }
    const std::shared_ptr<UIStackView>& containerStackView() const { return containerStackView_; }
    std::vector<std::shared_ptr<AppearanceTypeStackView>> optionViews() const;
    // The bundle that contains the class of the row's pane: the options' pictures and
    // the checkmarks come from it. Null when the pane is gone.
    const std::shared_ptr<foundation::Bundle>& resourceBundle() const { return bundle_; }

private:
    std::shared_ptr<foundation::Bundle> bundle_;
    foundation::Array options_;
    std::shared_ptr<UIStackView> containerStackView_;
};
