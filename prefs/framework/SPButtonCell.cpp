/*
 * Colours a button row's title from the settings of its pane, looked up at each access to the
 * label.
 */
#include "prefs/framework/SPButtonCell.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UILabel.h"
#include "prefs/framework/PaneSettings.h"
#include "prefs/framework/UIColorHex.h"

namespace {

const runtime::ClassRegistration<SPButtonCell> registration{
    "SPButtonCell", "PSTableCell", {}, &PSTableCell::factory<SPButtonCell>};

} // namespace

// A row without a pane gets empty settings, never null, and so falls through to the default
// colour.
std::shared_ptr<UILabel> SPButtonCell::textLabel() {
    auto label = PSTableCell::textLabel();
    const auto settings = PaneSettings::ofTargetOf(specifier().get());
    label->setTextColor(
        settings->color(PaneSettings::tintColorKey).value_or(UIColorHex::colorFromHex(defaultTitleColor)));
    return label;
}

void SPButtonCell::refreshCellContentsWithSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
    PSTableCell::refreshCellContentsWithSpecifier(specifier);
    // Set after the base refresh, so that this value is the one that stays.
    setTextColorFollowsTintColor(false);
}
