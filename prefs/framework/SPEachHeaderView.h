#pragma once

// The large coloured banner at the top of a pane: a block in the pane's header colour
// with the pane's name in big centred letters and a subtitle below it, optionally in a
// font file of the bundle, following light and dark appearance. A group names it as its
// "headerCellClass"; everything it shows comes from the settings of the group's pane.

#include "platform/preferences/PSHeaderFooterView.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"

#include <memory>
#include <string_view>

class PSSpecifier;
class PaneSettings;
class UILabel;

class SPEachHeaderView : public UITableViewHeaderFooterView, public PSHeaderFooterView {
public:
    static constexpr double preferredHeight = 192;
    static constexpr double defaultTitleFontSize = 42;
    static constexpr double defaultSubtitleFontSize = 28;

    explicit SPEachHeaderView(const std::shared_ptr<PSSpecifier>& specifier);

    std::string_view className() const override { return "SPEachHeaderView"; }

    // 192 at every width.
    double preferredHeightForWidth(double width) override;
    // The block fills the header; the labels take its width and keep their heights.
    void setFrame(CGRect frame) override;
    // Re-colours for light or dark appearance; the base is not called.
    void traitCollectionDidChange(const UITraitCollection& previous) override;

    const std::shared_ptr<PaneSettings>& settings() const { return settings_; }
    const std::shared_ptr<UIView>& mainView() const { return mainView_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UILabel>& subtitleLabel() const { return subtitleLabel_; }

private:
    void applyAppearance();
    void setLabelColor(const UIColor& color);

    std::shared_ptr<PaneSettings> settings_;
    std::shared_ptr<UIView> mainView_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> subtitleLabel_;
};
