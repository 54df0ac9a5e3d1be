#pragma once

// One choice of an appearance selection row: a picture, a caption and a circular
// checkmark, stacked. A press anywhere on it dims it while held; the release marks the
// choice in the row, plays a haptic tap, stores the choice's index under the row's key
// in the row's user-defaults suite and domain file, and posts the row's notification.

#include "platform/foundation/UserDefaults.h"
#include "platform/preferences/Forward.h"
#include "platform/uikit/Forward.h"
#include "platform/uikit/UIStackView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class AppearanceSelectionTableCell;

class AppearanceTypeStackView : public UIStackView {
public:
    static constexpr double partSpacing = 8;
    static constexpr double pictureWidth = 60;
    static constexpr double captionHeight = 20;
    static constexpr double captionFontSize = 14;
    static constexpr double checkmarkSize = 22;
    static constexpr double pressedAlpha = 0.5;
    static constexpr double pressAnimationDuration = 0.1;
    static constexpr const char* uncheckedImageName = "UIRemoveControlMultiNotCheckedImage.png";
    static constexpr const char* checkedImageName = "UITintedCircularButtonCheckmark.png";

    // The host cell owns the option (through its container) and clears the back
    // reference before it goes.
    AppearanceTypeStackView(std::int32_t type, AppearanceSelectionTableCell* hostController,
                            std::shared_ptr<UIImage> image, std::string text,
                            const std::shared_ptr<PSSpecifier>& specifier);
    ~AppearanceTypeStackView() override;

    // The recogniser's action: Began dims, Ended chooses; other states change nothing.
    void buttonTapped(UIGestureRecognizer& recognizer);
    // Selects the checkmark and gives it its tint: the row's "tintColor" (read as
    // #RRGGBB) when chosen, else the system blue; grey when not chosen.
    void setChosen(bool chosen);

    // Sizes the picture, caption and checkmark for the option's height.
    void layoutSubviews() override;

    std::int32_t type() const { return type_; }
    AppearanceSelectionTableCell* hostController() const { return hostController_; }
    void setHostController(AppearanceSelectionTableCell* host) { hostController_ = host; }
    const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<UILabel>& captionLabel() const { return captionLabel_; }
    const std::shared_ptr<UIButton>& checkmarkButton() const { return checkmarkButton_; }
    const UIImpactFeedbackGenerator& feedbackGenerator() const { return *feedbackGenerator_; }
    const std::shared_ptr<UILongPressGestureRecognizer>& tapGestureRecognizer() const {
        return tapGestureRecognizer_;
    }
    const std::string& key() const { return key_; }
    const std::optional<std::string>& postNotification() const { return postNotification_; }
    // The property "tintColor"; renamed, since a view's tintColor() is its colour.
    const std::optional<std::string>& tintColorText() const { return tintColor_; }
    const foundation::UserDefaults& defaults() const { return *defaults_; }
    const std::string& defaultsPath() const { return defaultsPath_; }

private:
    void choose();

    std::int32_t type_;
    AppearanceSelectionTableCell* hostController_;
    std::shared_ptr<UIImageView> iconView_;
    std::shared_ptr<UILabel> captionLabel_;
    std::shared_ptr<UIButton> checkmarkButton_;
    std::unique_ptr<UIImpactFeedbackGenerator> feedbackGenerator_;
    std::shared_ptr<UILongPressGestureRecognizer> tapGestureRecognizer_;
    std::string key_;
    std::optional<std::string> postNotification_;
    std::optional<std::string> tintColor_;
    std::unique_ptr<foundation::UserDefaults> defaults_;
    std::string defaultsPath_;
};
