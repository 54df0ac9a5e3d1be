/*
 * Builds one selectable option of an appearance row and carries a press through to storage. The
 * constructor copies what it needs from the specifier, opens the user defaults and marks the
 * option if its index is the stored one. Afterwards the gesture recogniser drives everything:
 * buttonTapped() dims the option, then choose() has the host cell remark its options, stores the
 * index and posts the notification. The option itself never unmarks its neighbours; that goes
 * through the host.
 */
#include "prefs/framework/AppearanceTypeStackView.h"

#include "platform/foundation/Bundle.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/uikit/BundleImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIImpactFeedbackGenerator.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "prefs/framework/AppearanceSelectionTableCell.h"
#include "prefs/framework/PreferenceDomain.h"
#include "prefs/framework/UIColorHex.h"

#include <algorithm>

namespace {

std::shared_ptr<UIImage> checkmarkImage(const AppearanceSelectionTableCell* host, const char* name) {
    // The conditional makes a temporary pointer, and binding it to a const reference keeps it
    // alive to the end of the function.
    const auto& bundle = host ? host->resourceBundle() : nullptr;
    return bundle ? BundleImage::named(name, *bundle) : nullptr;
}

} // namespace

AppearanceTypeStackView::AppearanceTypeStackView(std::int32_t type,
                                                 AppearanceSelectionTableCell* hostController,
                                                 std::shared_ptr<UIImage> image, std::string text,
                                                 const std::shared_ptr<PSSpecifier>& specifier)
    : type_(type), hostController_(hostController),
      feedbackGenerator_(std::make_unique<UIImpactFeedbackGenerator>(UIImpactFeedbackStyle::Medium)) {
    // Without a specifier the key stays empty and there is no notification name, so a press still
    // marks the option but stores and posts nothing.
    if (specifier) {
        key_ = specifier->key().value_or("");
        postNotification_ = specifier->stringPropertyForKey("PostNotification");
        tintColor_ = specifier->stringPropertyForKey("tintColor");
        defaultsPath_ = specifier->defaults().value_or("");
    }
    feedbackGenerator_->prepare();
    // The suite is opened by defaultsPath_, so the specifier has to be read first.
    defaults_ = std::make_unique<foundation::UserDefaults>(defaultsPath_);
    // The registered 0 is what a key that was never stored reads as, so a fresh row marks the
    // option with index 0.
    defaults_->registerDefaults({{key_, 0}});

    setAxis(UILayoutConstraintAxis::Vertical);
    setAlignment(UIStackViewAlignment::Center);
    setDistribution(UIStackViewDistribution::EqualSpacing);
    setSpacing(partSpacing);

    iconView_ = std::make_shared<UIImageView>(CGRect(0, 0, pictureWidth, pictureWidth));
    iconView_->setImage(std::move(image));
    iconView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    iconView_->setClipsToBounds(true);
    captionLabel_ = std::make_shared<UILabel>(CGRect(0, 0, pictureWidth, captionHeight));
    captionLabel_->setText(std::move(text));
    captionLabel_->setFont(UIFont::systemFontOfSize(captionFontSize));
    captionLabel_->setTextColor(UIColor::labelColor());
    captionLabel_->setTextAlignment(NSTextAlignment::Center);
    checkmarkButton_ = std::make_shared<UIButton>(UIButtonType::Custom);
    checkmarkButton_->setFrame({0, 0, checkmarkSize, checkmarkSize});
    checkmarkButton_->setImage(checkmarkImage(hostController, uncheckedImageName), UIControlStateNormal);
    checkmarkButton_->setImage(checkmarkImage(hostController, checkedImageName), UIControlStateSelected);
    for (const std::shared_ptr<UIView>& part :
         {std::shared_ptr<UIView>(iconView_), std::shared_ptr<UIView>(captionLabel_),
          std::shared_ptr<UIView>(checkmarkButton_)})
        addArrangedSubview(part);
    // Comes after the button, the tint and the defaults are set up, since it uses all three. With
    // an empty key no option starts out marked.
    setChosen(!key_.empty() && defaults_->integerForKey(key_) == type_);

    // The recogniser is the option's own, so it never outlives the option it calls.
    tapGestureRecognizer_ = std::make_shared<UILongPressGestureRecognizer>(
        [this](UIGestureRecognizer& recognizer) { buttonTapped(recognizer); });
    // With no minimum duration the long press begins at touch down, so one recogniser reports both
    // the start of the press and its release.
    tapGestureRecognizer_->setMinimumPressDuration(0);
    addGestureRecognizer(tapGestureRecognizer_);
    setUserInteractionEnabled(true);
}

AppearanceTypeStackView::~AppearanceTypeStackView() = default;

void AppearanceTypeStackView::buttonTapped(UIGestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case UIGestureRecognizerState::Began:
        UIView::animate(pressAnimationDuration, 0, 0, [this] { setAlpha(pressedAlpha); });
        break;
    case UIGestureRecognizerState::Ended:
        choose();
        break;
    default:
        break;
    }
}

// The index is stored before the notification goes out, so an observer that reads the setting in
// response finds the new choice rather than the old one.
void AppearanceTypeStackView::choose() {
    UIView::animate(pressAnimationDuration, 0, 0, [this] {
        setAlpha(1);
        // Null once the row has been destroyed; the choice is still stored and posted then.
        if (hostController_)
            hostController_->updateForType(type_);
    });
    feedbackGenerator_->impactOccurred();
    if (!key_.empty()) {
        // Failed writes are ignored: the suite keeps the index and the post still goes.
        (void)defaults_->setObject(type_, key_);
        defaults_->synchronize();
        // A path that is not a valid domain name yields nullopt, and only the suite receives the
        // index.
        if (auto domain = PreferenceDomain::named(defaultsPath_))
            (void)domain->setValue(key_, type_);
    }
    if (postNotification_)
        notify::DarwinNotificationCenter::shared().postNotification(*postNotification_);
}

// Changes the look only and stores nothing, so the constructor and the host can call it freely.
void AppearanceTypeStackView::setChosen(bool chosen) {
    checkmarkButton_->setSelected(chosen);
    if (!chosen)
        checkmarkButton_->setTintColor(UIColor::systemGrayColor());
    else
        checkmarkButton_->setTintColor(tintColor_ ? UIColorHex::colorFromHexString(*tintColor_)
                                                  : UIColor::systemBlueColor());
}

// Places the parts by hand without calling the base layout. At a height of 150 the picture gets
// 150 - 20 - 22 - 16 = 92, the caption starts at 100 and the checkmark at 128, with 19 to its
// left. At 58 or less the picture's height is 0.
void AppearanceTypeStackView::layoutSubviews() {
    const double height = bounds().size.height;
    const double pictureHeight = std::max(0.0, height - captionHeight - checkmarkSize - 2 * partSpacing);
    iconView_->setFrame({0, 0, pictureWidth, pictureHeight});
    captionLabel_->setFrame({0, pictureHeight + partSpacing, pictureWidth, captionHeight});
    checkmarkButton_->setFrame(
        {(pictureWidth - checkmarkSize) / 2, height - checkmarkSize, checkmarkSize, checkmarkSize});
}
