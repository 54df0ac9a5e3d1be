#pragma once

// A screen: it loads its view on first use, takes part in the appearance callbacks of
// its container, and presents other controllers (alerts, sheets, pickers) above itself.
// A controller owns its view, its children and what it presents; its parent and its
// presenter are non-owning back references.

#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UITraitCollection.h"
#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UINavigationController;
class UINavigationItem;
class UIWindow;

enum class UIStatusBarStyle : int { Default = 0, LightContent = 1, DarkContent = 3 };

enum class UIModalPresentationStyle : int {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    Popover = 7,
    Automatic = -2,
};

class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    // The view, loaded on first use: loadView, then viewDidLoad.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    // The base creates a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // True between viewWillAppear and viewWillDisappear.
    bool isAppearing() const;

    const std::optional<std::string>& title() const { return title_; }
    // Also the navigation item's title, as UIKit does.
    void setTitle(std::optional<std::string> title);
    UINavigationItem& navigationItem();

    // Containment.
    UIViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(std::shared_ptr<UIViewController> child);
    void removeFromParentViewController();
    // The nearest navigation controller above this one.
    UINavigationController* navigationController() const;

    // Presentation. The controller at the top of this one's parent chain presents (as
    // UIKit picks the presentation context), and a presenter gets no appearance calls.
    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller (or its top ancestor) presents, or this controller
    // when it is itself presented.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    const std::shared_ptr<UIViewController>& presentedViewController() const { return presented_; }
    UIViewController* presentingViewController() const { return presenting_; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }
    UIPopoverPresentationController& popoverPresentationController() { return popover_; }

    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyle::Default; }
    void setNeedsStatusBarAppearanceUpdate();

    UIWindow* window() const;
    UITraitCollection traitCollection() const;
    virtual void traitCollectionDidChange(const UITraitCollection& previous);
    // Delivers a pending trait change to this controller and the controllers it shows.
    void deliverTraitChanges();

    // Appearance, as containers forward it to the children they show.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

protected:
    // The children that appear and disappear with this controller (all, by default).
    virtual std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const { return children_; }
    // For containers that keep a child's parent until its disappearance has finished.
    static void setParent(UIViewController& child, UIViewController* parent) { child.parent_ = parent; }
    std::vector<std::shared_ptr<UIViewController>>& mutableChildren() { return children_; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    UIViewController* presentationHost();
    void dismissPresented(bool animated);
    void deliverOwnTraitChange();

    std::shared_ptr<UIView> view_;
    std::optional<std::string> title_;
    std::unique_ptr<UINavigationItem> navigationItem_;
    UIViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    UIViewController* presenting_ = nullptr;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationStyle::Automatic;
    UIPopoverPresentationController popover_;
    Appearance appearance_ = Appearance::Disappeared;
    bool transitionAnimated_ = false;
    UITraitCollection traitsSeen_;
};
