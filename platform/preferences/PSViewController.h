#pragma once

// A screen of the settings host: it knows the specifier that opened it and the screen
// that pushed it, pushes further screens onto its navigation controller, and closes itself.

#include "platform/preferences/Forward.h"
#include "platform/runtime/Object.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string_view>

class PSViewController : public UIViewController, public runtime::Object {
public:
    std::string_view className() const override { return "PSViewController"; }

    // The rows of the screen: none for a plain screen.
    virtual const PSSpecifierList& specifiers();

    // The row that opened this screen, if any.
    const std::shared_ptr<PSSpecifier>& specifier() const { return specifier_; }
    void setSpecifier(std::shared_ptr<PSSpecifier> specifier) { specifier_ = std::move(specifier); }
    // The screen that pushed this one; never owned.
    std::shared_ptr<PSViewController> parentController() const { return parentController_.lock(); }
    void setParentController(std::weak_ptr<PSViewController> parent) {
        parentController_ = std::move(parent);
    }

    // Pushes onto this screen's navigation controller, animated; a pushed PSViewController
    // gets this screen as its parent. Nothing happens outside a navigation controller.
    void pushController(const std::shared_ptr<UIViewController>& controller);
    // Pops this screen when it is the top of its navigation controller.
    void dismissAnimated(bool animated);

    // This screen as a non-owning reference (a specifier's target, a pushed screen's
    // parent); empty when the screen is not held by a shared_ptr.
    std::weak_ptr<PSViewController> weakSelf();

private:
    std::shared_ptr<PSSpecifier> specifier_;
    std::weak_ptr<PSViewController> parentController_;
};
