#pragma once

// A button with a title, a title colour and an image per control state.

#include "platform/uikit/UIControl.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class UIImage;

enum class UIButtonType : int { Custom = 0, System = 1 };

class UIButton : public UIControl {
public:
    explicit UIButton(UIButtonType type = UIButtonType::System);

    UIButtonType buttonType() const { return type_; }
    void setTitle(std::string title, unsigned state = UIControlStateNormal);
    void setTitleColor(std::optional<UIColor> color, unsigned state = UIControlStateNormal);
    void setImage(std::shared_ptr<UIImage> image, unsigned state = UIControlStateNormal);
    // The value for the state, else the normal state's.
    std::optional<std::string> titleForState(unsigned state) const;
    std::optional<UIColor> titleColorForState(unsigned state) const;
    std::shared_ptr<UIImage> imageForState(unsigned state) const;
    // The same for the current state.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::optional<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }

    // Input: the user taps the button; touch-up-inside and primary-action events follow.
    void userTap();

private:
    template <typename T> static T forState(const std::map<unsigned, T>& values, unsigned state);

    UIButtonType type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, std::optional<UIColor>> titleColors_;
    std::map<unsigned, std::shared_ptr<UIImage>> images_;
};
