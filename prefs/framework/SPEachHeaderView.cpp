/*
 * Builds a pane's banner from the settings of the specifier's target and keeps its size and
 * colours up to date. The constructor reads the font, sizes and texts once, creates the block with
 * its two labels inside it, and leaves the final colours to applyAppearance. After that, setFrame
 * changes only geometry and a trait change only colours, so neither depends on the other having
 * run.
 */
#include "prefs/framework/SPEachHeaderView.h"

#include "platform/preferences/PSSpecifier.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/CTFontManager.h"
#include "platform/uikit/UILabel.h"
#include "prefs/framework/Localization.h"
#include "prefs/framework/PaneSettings.h"

#include <optional>
#include <string>

namespace {

const runtime::ClassRegistration<SPEachHeaderView> registration{
    "SPEachHeaderView", "UITableViewHeaderFooterView", {}, &PSHeaderFooterView::factory<SPEachHeaderView>};

// Only a starting place: setFrame moves the block to y 0 and gives it the header's full height.
constexpr CGRect initialBlockFrame(double width) {
    return {0, 75, width, 118};
}
// Label frames are relative to the block, not the header. The title covers y 65 to 115 and the
// subtitle 116 to 148, so both fit once the block is 192 high.
constexpr CGRect titleFrame(double width) {
    return {0, 65, width, 50};
}
constexpr CGRect subtitleFrame(double width) {
    return {0, 116, width, 32};
}

// A size from a number or numeric text; 0, or anything else, gives the fallback.
double fontSize(const PaneSettings& settings, std::string_view key, double fallback) {
    const foundation::Value* value = settings.value(key);
    const double size = value && (value->isNumber() || value->isString()) ? value->doubleValue() : 0;
    return size != 0 ? size : fallback;
}

// The text in the settings is itself the localization key. A missing entry gives an empty label,
// not a missing one.
std::string localizedText(const PaneSettings& settings, std::string_view key) {
    auto text = settings.string(key);
    return text ? localization::string(*text) : std::string();
}

// The PostScript name of the header font file; nullopt when there is none or it does
// not load, which leaves the system fonts.
std::optional<std::string> customFontName(const PaneSettings& settings) {
    auto path = settings.string("headerFontPath");
    return path ? CTFontManager::registerFontFile(*path) : std::nullopt;
}

std::shared_ptr<UILabel> makeLabel(CGRect frame, std::string text, UIFont font) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(std::move(text));
    label->setTextAlignment(NSTextAlignment::Center);
    label->setFont(std::move(font));
    return label;
}

// With neither a header nor a tint colour this is nullopt, and the block is given no colour of its
// own.
std::optional<UIColor> lightBlockColor(const PaneSettings& settings) {
    auto header = settings.color(PaneSettings::headerColorKey);
    return header ? header : settings.color(PaneSettings::tintColorKey);
}

UIColor lightTextColor(const PaneSettings& settings) {
    return settings.color(PaneSettings::textColorKey).value_or(UIColor::whiteColor());
}

} // namespace

// settings_ is dereferenced unchecked here and at each recolouring, so it must never be null.
SPEachHeaderView::SPEachHeaderView(const std::shared_ptr<PSSpecifier>& specifier)
    : settings_(PaneSettings::ofTargetOf(specifier.get())) {
    const double width = bounds().size.width;
    const auto fontName = customFontName(*settings_);
    const double titleSize = fontSize(*settings_, "titleFontSize", defaultTitleFontSize);
    const double subtitleSize = fontSize(*settings_, "subtitleFontSize", defaultSubtitleFontSize);

    mainView_ = std::make_shared<UIView>(initialBlockFrame(width));
    // The light colours go on first because applyAppearance, in dark mode, replaces only those
    // that have a dark counterpart.
    mainView_->setBackgroundColor(lightBlockColor(*settings_));
    addSubview(mainView_);

    titleLabel_ = makeLabel(titleFrame(width), localizedText(*settings_, "name"),
                            fontName ? UIFont::fontWithName(*fontName, titleSize)
                                     : UIFont::boldSystemFontOfSize(titleSize));
    subtitleLabel_ = makeLabel(subtitleFrame(width), localizedText(*settings_, "subtitle"),
                               fontName ? UIFont::fontWithName(*fontName, subtitleSize)
                                        : UIFont::systemFontOfSize(subtitleSize));
    setLabelColor(lightTextColor(*settings_));
    mainView_->addSubview(titleLabel_);
    mainView_->addSubview(subtitleLabel_);
    applyAppearance();
}

double SPEachHeaderView::preferredHeightForWidth(double) {
    return preferredHeight;
}

// The base runs first so that bounds() already has the new size. At width 375 the title becomes
// {0, 65, 375, 50}.
void SPEachHeaderView::setFrame(CGRect frame) {
    UITableViewHeaderFooterView::setFrame(frame);
    const CGSize size = bounds().size;
    mainView_->setFrame({mainView_->frame().origin.x, 0, size.width, size.height});
    for (const auto& label : {titleLabel_, subtitleLabel_}) {
        const CGRect old = label->frame();
        label->setFrame({old.origin.x, old.origin.y, size.width, old.size.height});
    }
}

// The previous traits are not needed, as applyAppearance reads the current ones.
void SPEachHeaderView::traitCollectionDidChange(const UITraitCollection&) {
    applyAppearance();
}

// A dark colour absent from the settings leaves the light one showing, separately for block and
// text. The light path sets both again, which undoes any dark colours.
void SPEachHeaderView::applyAppearance() {
    if (traitCollection().userInterfaceStyle() == UIUserInterfaceStyle::Dark) {
        if (auto block = settings_->color(PaneSettings::darkHeaderColorKey))
            mainView_->setBackgroundColor(block);
        if (auto text = settings_->color(PaneSettings::darkTextColorKey))
            setLabelColor(*text);
        return;
    }
    mainView_->setBackgroundColor(lightBlockColor(*settings_));
    setLabelColor(lightTextColor(*settings_));
}

void SPEachHeaderView::setLabelColor(const UIColor& color) {
    titleLabel_->setTextColor(color);
    subtitleLabel_->setTextColor(color);
}
