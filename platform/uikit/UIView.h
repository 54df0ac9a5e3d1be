#pragma once

// A rectangle of the screen and its subviews. Headless: nothing is drawn, but everything
// a view would show can be read back. A view owns its subviews; its superview and the
// controller whose root view it is are non-owning back references, cleared when those go.

#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGeometry.h"
#include "platform/uikit/UITraitCollection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIGestureRecognizer;
class UIViewController;
class UIWindow;

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleWidth = 1u << 1,
    UIViewAutoresizingFlexibleHeight = 1u << 4,
};

enum class UIViewContentMode : int { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Center = 4 };

class UIView : public std::enable_shared_from_this<UIView> {
public:
    explicit UIView(CGRect frame = {});
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // Geometry. A size change resizes flexible subviews and then lays out.
    CGRect frame() const { return frame_; }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return {0, 0, frame_.size.width, frame_.size.height}; }
    virtual void layoutSubviews() {}
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

    // Hierarchy.
    void addSubview(std::shared_ptr<UIView> view);
    void removeFromSuperview();
    UIView* superview() const { return superview_; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window at the top of the superview chain, if any.
    UIWindow* window() const;
    // A rectangle of this view's coordinates in another view's; nullptr: the coordinates
    // of the window (the top of the superview chain).
    CGRect convertRect(CGRect rect, const UIView* view) const;
    // The controller whose root view this is.
    UIViewController* viewController() const { return viewController_; }
    virtual void didMoveToSuperview() {}

    // Look.
    std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<UIColor> color);
    // The view's own tint, else its superview's, else the system blue.
    virtual UIColor tintColor() const;
    std::optional<UIColor> ownTintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    // The layer's properties that the screens set.
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    const std::optional<UIBezierPath>& maskPath() const { return maskPath_; }
    void setMaskPath(std::optional<UIBezierPath> path);
    const std::string& minificationFilter() const { return minificationFilter_; }
    void setMinificationFilter(std::string filter) { minificationFilter_ = std::move(filter); }

    // Appearance environment. traitCollectionDidChange is delivered once per change to
    // every view in a window, and to a view joining a window whose traits changed.
    UITraitCollection traitCollection() const;
    virtual void traitCollectionDidChange(const UITraitCollection& previous);
    void deliverTraitChanges();

    // Keyboard focus: one first responder in the process.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Makes the first responder inside this view's tree give up the focus.
    void endEditing();

    void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }

    // Animations belong to the display: the changes and the completion run at once.
    static void animate(double duration, const std::function<void()>& animations,
                        const std::function<void(bool finished)>& completion = {});
    static void animate(double duration, double delay, unsigned options,
                        const std::function<void()>& animations,
                        const std::function<void(bool finished)>& completion = {});

protected:
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    friend class UIViewController;
    void resizeSubviews(CGSize oldSize);

    CGRect frame_;
    UIView* superview_ = nullptr;
    UIViewController* viewController_ = nullptr;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    std::optional<UIColor> backgroundColor_;
    std::optional<UIColor> tintColor_;
    double alpha_ = 1.0;
    bool hidden_ = false;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    int tag_ = 0;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    double cornerRadius_ = 0;
    std::optional<UIBezierPath> maskPath_;
    std::string minificationFilter_ = "linear";
    UITraitCollection traitsSeen_;
};
