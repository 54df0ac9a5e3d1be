#pragma once

// A stack of controllers with a bar. Pushing and popping call the appearance callbacks
// in UIKit's order: the old top's viewWillDisappear, then the new top's viewWillAppear,
// then the old top's viewDidDisappear and the new top's viewDidAppear. A navigation
// controller may itself be pushed onto another one.

#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <vector>

class UINavigationBar;

class UINavigationController : public UIViewController {
public:
    UINavigationController();
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);
    ~UINavigationController() override;

    void pushViewController(std::shared_ptr<UIViewController> controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated);
    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const {
        return childViewControllers();
    }
    std::shared_ptr<UIViewController> topViewController() const;

    const std::shared_ptr<UINavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // A loaded bundle may answer every navigation controller's status-bar style; an
    // empty provider restores the default answer.
    using StatusBarStyleProvider = std::function<UIStatusBarStyle(const UINavigationController& controller)>;
    static void setStatusBarStyleProvider(StatusBarStyleProvider provider);
    UIStatusBarStyle preferredStatusBarStyle() const override;

    // Input: the bar's back button.
    void userTapBack();

    void loadView() override;

protected:
    std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;

private:
    void showTopChange(const std::shared_ptr<UIViewController>& from,
                       const std::shared_ptr<UIViewController>& to, bool animated);
    void layOutTopView();

    std::shared_ptr<UINavigationBar> navigationBar_;
    bool navigationBarHidden_ = false;
};
