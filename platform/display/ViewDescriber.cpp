/*
 * Walks a tree of views and builds the JSON from which the page draws it. Each view gets the look
 * that views share, then the fields of its kind, then a long press target if it has one; its
 * children take the same path one level deeper. Interactive views are recorded in the caller's
 * ScreenTargets under this describer's layer, and images the page can fetch go into the caller's
 * catalog. Both are held by reference and must outlive the describer. Tables are handed to
 * TableDescriber, which calls back here for the views inside them.
 */
#include "platform/display/ViewDescriber.h"

#include "platform/display/CssColor.h"
#include "platform/display/FontCatalog.h"
#include "platform/display/TableDescriber.h"
#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"

using nlohmann::json;

namespace display {

namespace {

// Deeper views are left out: no screen nests this far, and a cycle cannot hang the page.
constexpr int maximumDepth = 48;

// The results are CSS text-align values. Natural becomes "start", which follows the direction of
// the text instead of fixing a side.
const char* alignmentName(NSTextAlignment alignment) {
    switch (alignment) {
    case NSTextAlignment::Left:
        return "left";
    case NSTextAlignment::Center:
        return "center";
    case NSTextAlignment::Right:
        return "right";
    case NSTextAlignment::Justified:
        return "justify";
    case NSTextAlignment::Natural:
        break;
    }
    return "start";
}

// The results are CSS object-fit values: "contain" shows the whole picture, "cover" fills the
// frame and crops, "none" keeps the picture's own size, and "fill" stretches it.
const char* contentModeName(UIViewContentMode mode) {
    switch (mode) {
    case UIViewContentMode::ScaleAspectFit:
        return "contain";
    case UIViewContentMode::ScaleAspectFill:
        return "cover";
    case UIViewContentMode::Center:
        return "none";
    case UIViewContentMode::ScaleToFill:
        break;
    }
    return "fill";
}

// The results match CSS align-items. First and last baseline share one name, so the page cannot
// tell them apart.
const char* stackAlignmentName(UIStackViewAlignment alignment) {
    switch (alignment) {
    case UIStackViewAlignment::Leading:
        return "start";
    case UIStackViewAlignment::Center:
        return "center";
    case UIStackViewAlignment::Trailing:
        return "end";
    case UIStackViewAlignment::FirstBaseline:
    case UIStackViewAlignment::LastBaseline:
        return "baseline";
    case UIStackViewAlignment::Fill:
        break;
    }
    return "stretch";
}

// Only the two spacing results are CSS justify-content values; "fill", "equal" and "proportional"
// are words the page has to interpret itself.
const char* distributionName(UIStackViewDistribution distribution) {
    switch (distribution) {
    case UIStackViewDistribution::FillEqually:
        return "equal";
    case UIStackViewDistribution::FillProportionally:
        return "proportional";
    case UIStackViewDistribution::EqualSpacing:
        return "space-between";
    case UIStackViewDistribution::EqualCentering:
        return "space-around";
    case UIStackViewDistribution::Fill:
        break;
    }
    return "fill";
}

// The results are values of the HTML inputmode attribute, which picks the on-screen keyboard. Both
// number keyboards map to "numeric".
const char* keyboardName(UIKeyboardType type) {
    switch (type) {
    case UIKeyboardType::NumbersAndPunctuation:
    case UIKeyboardType::NumberPad:
        return "numeric";
    case UIKeyboardType::URL:
        return "url";
    case UIKeyboardType::EmailAddress:
        return "email";
    case UIKeyboardType::Default:
        break;
    }
    return "text";
}

// A disabled recognizer does not end the search, since an enabled one may follow it. The cast also
// accepts classes derived from the long press recognizer.
bool hasLongPress(const UIView& view) {
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (dynamic_cast<const UILongPressGestureRecognizer*>(recognizer.get()) != nullptr &&
            recognizer->isEnabled()) {
            return true;
        }
    }
    return false;
}

// The first text inside a view: what a person reads on an option to name it.
std::string firstText(const UIView& view) {
    // The search goes depth first, a view before its subviews and subviews in order. A label with
    // empty text does not stop it, and a view without any text gives an empty string.
    if (const auto* label = dynamic_cast<const UILabel*>(&view); label != nullptr && !label->text().empty()) {
        return label->text();
    }
    for (const auto& subview : view.subviews()) {
        if (auto text = firstText(*subview); !text.empty()) {
            return text;
        }
    }
    return {};
}

} // namespace

ViewDescriber::ViewDescriber(UITraitCollection traits, ScreenTargets& targets, ImageCatalog& images,
                             int layer)
    : traits_(traits), targets_(targets), images_(images), layer_(layer) {}

// Colors are converted with the describer's own traits, so TableDescriber calls this too and its
// colors match those of the surrounding views.
std::string ViewDescriber::color(const UIColor& value) const {
    return cssColor(value, traits_);
}

// The order is x, y, width, height: a rectangle at (16, 8) of size 100 by 44 gives [16, 8, 100,
// 44].
json ViewDescriber::frame(const CGRect& rect) {
    return json::array({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

// The layer is set here, over whatever the caller left in the target, so targets that
// TableDescriber fills in by hand get the right one as well.
std::string ViewDescriber::addTarget(std::string_view kind, std::string_view scope, ScreenTarget target) {
    target.layer = layer_;
    return targets_.add(kind, scope, std::move(target));
}

// The label is copied because the text passed in may be a local string of the caller, and the view
// is held weakly. The layer is still missing and is set by addTarget.
ScreenTarget ViewDescriber::target(ScreenTarget::Kind kind, std::string_view label, UIView& view) const {
    ScreenTarget target;
    target.kind = kind;
    target.label = std::string(label);
    target.view = view.weak_from_this();
    return target;
}

// Writes no type and no frame, so the result can be merged into a view's object or stand alone as
// a cell's text or detail.
json ViewDescriber::label(const UILabel& label) {
    const UIFont& font = label.font();
    json out = {
        {"text", label.text()},
        {"color", color(label.textColor().value_or(UIColor::labelColor()))},
        {"font", {{"size", font.pointSize()}, {"bold", font.isBold()}, {"name", font.fontName()}}},
        {"align", alignmentName(label.textAlignment())},
        {"lines", label.numberOfLines()},
    };
    // A registered font comes with the address of its file, for the page to load it.
    if (const auto identifier = FontCatalog::identifierOf(font.fontName())) {
        out["font"]["src"] = "/font/" + std::to_string(*identifier);
    }
    return out;
}

// No image gives null. An image without a MIME type gives its size but no "src", so the page can
// reserve the room without requesting a file.
json ViewDescriber::image(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        return nullptr;
    }
    json out = {{"width", image->size().width}, {"height", image->size().height}};
    if (!image->mimeType().empty()) {
        // The catalog holds a weak pointer, so something else must keep the image alive until the
        // page asks for it. An image used by several views keeps a single entry, as its identifier
        // is the key.
        images_[image->identifier()] = image;
        out["src"] = "/image/" + std::to_string(image->identifier());
    }
    return out;
}

// Does not look at whether the view itself is hidden; callers that want hidden views left out test
// that first, as describeAll does.
json ViewDescriber::describe(UIView& view, std::string_view scope, std::string_view owner) {
    return describeAt(view, scope, owner, 0);
}

json ViewDescriber::describeAll(const std::vector<std::shared_ptr<UIView>>& views, std::string_view scope,
                                std::string_view owner) {
    json out = json::array();
    for (const auto& view : views) {
        // Null and hidden views are skipped, so the result can be shorter than the list and
        // positions in the two need not match.
        if (view && !view->isHidden()) {
            out.push_back(describe(*view, scope, owner));
        }
    }
    return out;
}

// The kind is described before the long press, so a control's own target is recorded ahead of its
// press target. A button with a long press ends up with both an "id" and a "press".
json ViewDescriber::describeAt(UIView& view, std::string_view scope, std::string_view owner, int depth) {
    json out = json::object();
    describeLook(view, out);
    describeKind(view, scope, owner, depth, out);
    if (hasLongPress(view) && view.isUserInteractionEnabled()) {
        // The press is named by text found inside the view, not by the owner, and the name is
        // empty if there is no text.
        const std::string text = firstText(view);
        out["press"] = addTarget("press", scope, target(ScreenTarget::Kind::Press, text, view));
        out["pressLabel"] = text;
    }
    return out;
}

json ViewDescriber::childrenOf(UIView& view, std::string_view scope, std::string_view owner, int depth) {
    json out = json::array();
    // The root has depth 0 and the limit is 48, so the deepest view described has depth 47. Its
    // children come out as an empty array, the same shape as for a view that has none.
    if (depth + 1 >= maximumDepth) {
        return out;
    }
    for (const auto& subview : view.subviews()) {
        if (!subview->isHidden()) {
            out.push_back(describeAt(*subview, scope, owner, depth + 1));
        }
    }
    return out;
}

// Apart from the frame, a property is written only when it departs from the usual: no "alpha"
// means 1, no "clips" means false and no "radius" means square corners. The page has to fill in
// these defaults.
void ViewDescriber::describeLook(UIView& view, json& out) {
    out["frame"] = frame(view.frame());
    if (auto background = view.backgroundColor()) {
        out["background"] = color(*background);
    }
    if (view.alpha() != 1.0) {
        out["alpha"] = view.alpha();
    }
    if (view.clipsToBounds()) {
        out["clips"] = true;
    }
    if (view.cornerRadius() > 0) {
        out["radius"] = view.cornerRadius();
    }
    if (const auto& mask = view.maskPath()) {
        out["mask"] = {{"frame", frame(mask->rect)},
                       {"corners", mask->roundedCorners},
                       {"radius", mask->cornerRadii.width}};
    }
}

// The first cast that fits decides the kind, so an instance of a derived class takes the branch of
// its base. A new branch for a class derived from one listed here must come before that base's
// branch, or it is never reached.
void ViewDescriber::describeKind(UIView& view, std::string_view scope, std::string_view owner, int depth,
                                 json& out) {
    using Kind = ScreenTarget::Kind;
    if (auto* table = dynamic_cast<UITableView*>(&view)) {
        // The table's keys are merged into the object that already holds the frame and the look.
        out.update(TableDescriber(*this).describe(*table, scope));
    } else if (auto* control = dynamic_cast<UISwitch*>(&view)) {
        out["type"] = "switch";
        // A switch has no text of its own, so its target is labelled with the owner, such as the
        // title of its row. Sliders and segmented controls do the same.
        out["id"] = addTarget("switch", scope, target(Kind::Switch, owner, view));
        out["on"] = control->isOn();
        out["onTint"] = color(control->onTintColor());
        out["enabled"] = control->isEnabled();
    } else if (auto* slider = dynamic_cast<UISlider*>(&view)) {
        out["type"] = "slider";
        out["id"] = addTarget("slider", scope, target(Kind::Slider, owner, view));
        out["value"] = slider->value();
        out["min"] = slider->minimumValue();
        out["max"] = slider->maximumValue();
        out["tint"] = color(slider->tintColor());
        out["enabled"] = slider->isEnabled();
    } else if (auto* segments = dynamic_cast<UISegmentedControl*>(&view)) {
        out["type"] = "segment";
        out["id"] = addTarget("segment", scope, target(Kind::Segment, owner, view));
        json titles = json::array();
        for (int index = 0; index < segments->numberOfSegments(); ++index) {
            titles.push_back(segments->titleForSegmentAtIndex(index));
        }
        out["segments"] = std::move(titles);
        out["selected"] = segments->selectedSegmentIndex();
        out["tint"] = color(segments->tintColor());
        out["enabled"] = segments->isEnabled();
    } else if (auto* field = dynamic_cast<UITextField*>(&view)) {
        out["type"] = "field";
        // Outside a titled row the placeholder names the field's target. The "label" sent to the
        // page stays the bare owner and can be empty.
        const std::string name = owner.empty() ? field->placeholder() : std::string(owner);
        const std::string id = addTarget("field", scope, target(Kind::TextField, name, view));
        out["id"] = id;
        out["label"] = std::string(owner);
        // A secure field shows dots; its text stays on the device.
        out["text"] = field->isSecureTextEntry() ? std::string() : field->text();
        out["length"] = field->text().size();
        out["secure"] = field->isSecureTextEntry();
        out["placeholder"] = field->placeholder();
        out["keyboard"] = keyboardName(field->keyboardType());
        out["color"] = color(field->textColor().value_or(UIColor::labelColor()));
        out["enabled"] = field->isEnabled();
        out["focused"] = field->isFirstResponder();
        // The focus is stored as an id, so it can be set only after addTarget has returned one. If
        // several views claimed the focus, the last one described would win.
        if (field->isFirstResponder()) {
            targets_.setFocus(id);
        }
    } else if (auto* search = dynamic_cast<UISearchBar*>(&view)) {
        out["type"] = "search";
        const std::string id =
            addTarget("search", scope, target(Kind::SearchBar, search->placeholder(), view));
        out["id"] = id;
        out["text"] = search->text();
        // Without a placeholder of its own the bar shows the platform's "Search".
        out["placeholder"] =
            search->placeholder().empty() ? SystemStrings::localized("Search") : search->placeholder();
        out["focused"] = search->isFirstResponder();
        if (search->isFirstResponder()) {
            targets_.setFocus(id);
        }
        if (search->showsCancelButton()) {
            const std::string cancel = SystemStrings::localized("Cancel");
            // The Cancel button is not described as a view of its own. Its target points at the
            // search bar, and the kind tells it apart from the bar's own target.
            out["cancel"] = addTarget("search-cancel", scope, target(Kind::SearchCancel, cancel, view));
            out["cancelTitle"] = cancel;
        }
    } else if (auto* button = dynamic_cast<UIButton*>(&view)) {
        const std::string title = button->currentTitle().value_or("");
        out["type"] = "button";
        // A button that shows only a picture has no title, so the owner names it.
        out["id"] = addTarget("button", scope, target(Kind::Button, title.empty() ? owner : title, view));
        out["title"] = title;
        const bool system = button->buttonType() == UIButtonType::System;
        // The title's own color comes first; without one, a system button takes its tint and other
        // types take the label color.
        out["color"] =
            color(button->currentTitleColor().value_or(system ? button->tintColor() : UIColor::labelColor()));
        out["tint"] = color(button->tintColor());
        out["image"] = image(button->currentImage());
        out["selected"] = button->isSelected();
        out["enabled"] = button->isEnabled();
        // Controls inside the button are named by the button's owner, not by its title.
        out["children"] = childrenOf(view, scope, owner, depth);
    } else if (auto* text = dynamic_cast<UILabel*>(&view)) {
        out["type"] = "label";
        // The label's fields carry no "type" key, so the one set just above survives the merge.
        out.update(label(*text));
    } else if (auto* picture = dynamic_cast<UIImageView*>(&view)) {
        out["type"] = "image";
        out["image"] = image(picture->image());
        out["fit"] = contentModeName(picture->contentMode());
        out["tint"] = color(picture->tintColor());
        out["children"] = childrenOf(view, scope, owner, depth);
    } else if (auto* stack = dynamic_cast<UIStackView*>(&view)) {
        out["type"] = "stack";
        out["axis"] = stack->axis() == UILayoutConstraintAxis::Vertical ? "vertical" : "horizontal";
        out["alignment"] = stackAlignmentName(stack->alignment());
        out["distribution"] = distributionName(stack->distribution());
        out["spacing"] = stack->spacing();
        json arranged = json::array();
        // This is the limit of childrenOf, repeated because a stack walks its arranged subviews,
        // in their order, and not its plain subviews.
        if (depth + 1 < maximumDepth) {
            for (const auto& subview : stack->arrangedSubviews()) {
                if (!subview->isHidden()) {
                    arranged.push_back(describeAt(*subview, scope, owner, depth + 1));
                }
            }
        }
        out["children"] = std::move(arranged);
    } else {
        // A view of no kind listed above still passes on its children, so controls inside custom
        // containers are reached.
        out["type"] = "view";
        out["children"] = childrenOf(view, scope, owner, depth);
    }
}

} // namespace display
