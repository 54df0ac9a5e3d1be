#pragma once

// The window: it shows its root controller's view, the views of what is presented and
// modal dialogs, and holds the light or dark appearance everything inside it follows.

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>

class UIViewController;

class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    // Shows the window and makes it the application's key window. The window must be
    // held by a shared_ptr.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }

    UITraitCollection windowTraitCollection() const { return traits_; }
    // Input: the device's appearance changed (light or dark); traitCollectionDidChange
    // reaches the controllers shown and every view inside the window.
    void setTraitCollection(UITraitCollection traits);

    void layoutSubviews() override;

    // Bumped by every change the screen would show, in any window (one counter for the
    // process, read by the display after each run-loop turn).
    static std::uint64_t changeCount();

private:
    std::shared_ptr<UIViewController> root_;
    UITraitCollection traits_;
    bool visible_ = false;
};
