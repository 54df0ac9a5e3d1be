/*
 * Resolves the on colour from the most specific source to the least: the switch's own, a proxy for
 * the controllers around it, the type-wide proxy, then system green. For the second step it
 * collects the controller classes up the superview chain and matches every registered chain
 * against them. User input goes through setOn and then sends events; setOn alone sends none.
 */
#include "platform/uikit/UISwitch.h"

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/VisibleChange.h"

#include <map>

namespace {
using ContainerChain = std::vector<std::type_index>;

std::map<ContainerChain, UISwitch::Appearance>& containedProxies() {
    static std::map<ContainerChain, UISwitch::Appearance> proxies;
    return proxies;
}

// The classes of the controllers whose views contain `view`, nearest first.
std::vector<std::type_index> containingControllerClasses(const UIView& view) {
    std::vector<std::type_index> classes;
    for (const UIView* ancestor = &view; ancestor != nullptr; ancestor = ancestor->superview()) {
        if (const UIViewController* controller = ancestor->viewController()) {
            // typeid of the dereferenced pointer gives the object's actual class, so a proxy for a
            // base class does not match a subclass.
            classes.emplace_back(typeid(*controller));
        }
    }
    return classes;
}

// Where the chain's innermost class matches when every outer class contains it, in
// order; containers.size() when it does not match.
std::size_t matchPosition(const ContainerChain& chain, const std::vector<std::type_index>& containers) {
    std::size_t innermost = containers.size();
    std::size_t next = 0;
    // Chains run from outermost to innermost, containers from nearest outwards, so the chain is
    // read backwards. For chain {Nav, List} and containers {Cell, List, Nav}, List matches at 1
    // and Nav at 2, and the result is 1. Classes in between may be skipped.
    for (auto wanted = chain.rbegin(); wanted != chain.rend(); ++wanted) {
        while (next < containers.size() && containers[next] != *wanted) {
            ++next;
        }
        if (next == containers.size()) {
            return containers.size();
        }
        if (wanted == chain.rbegin()) {
            innermost = next;
        }
        // Moves past the match, so a class named twice needs two containers.
        ++next;
    }
    return innermost;
}
} // namespace

UISwitch::Appearance& UISwitch::appearance() {
    static Appearance proxy;
    return proxy;
}

UISwitch::Appearance&
UISwitch::appearanceWhenContainedInInstancesOfClasses(const ContainerChain& containers) {
    // The first request for a chain creates an empty proxy. References into a std::map stay valid
    // as other chains are added.
    return containedProxies()[containers];
}

UISwitch::UISwitch() : UIControl(CGRect(0, 0, 51, 31)) {}

void UISwitch::setOn(bool on, bool) {
    uikit::setVisibleValue(on_, on);
}

std::optional<UIColor> UISwitch::containedAppearanceColor() const {
    const auto containers = containingControllerClasses(*this);
    std::optional<UIColor> best;
    std::size_t bestPosition = containers.size();
    for (const auto& [chain, proxy] : containedProxies()) {
        const std::size_t position = matchPosition(chain, containers);
        // The nearest innermost class wins, and a tie keeps the chain met first. A proxy with no
        // colour is passed over, so it cannot hide one further out. An unmatched or empty chain
        // yields containers.size(), which is never below bestPosition.
        if (proxy.onTintColor && position < bestPosition) {
            best = proxy.onTintColor;
            bestPosition = position;
        }
    }
    return best;
}

UIColor UISwitch::onTintColor() const {
    if (onTintColor_) {
        return *onTintColor_;
    }
    if (auto contained = containedAppearanceColor()) {
        return *contained;
    }
    return appearance().onTintColor.value_or(UIColor::systemGreenColor());
}

void UISwitch::setOnTintColor(std::optional<UIColor> color) {
    uikit::setVisibleValue(onTintColor_, color);
}

void UISwitch::userSetOn(bool on) {
    // A disabled switch ignores the tap: no change and no events.
    if (!isEnabled()) {
        return;
    }
    setOn(on, true);
    sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventPrimaryActionTriggered);
}
