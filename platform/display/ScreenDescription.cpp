#include "platform/display/ScreenDescription.h"

#include "platform/display/ScreenIdentities.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/ModalDialogView.h"
#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

using Json = nlohmann::json;

namespace display {

namespace {

constexpr std::string_view fileScheme = "file://";

const char* actionStyleName(UIAlertActionStyle style) {
    switch (style) {
    case UIAlertActionStyle::Cancel:
        return "cancel";
    case UIAlertActionStyle::Destructive:
        return "destructive";
    case UIAlertActionStyle::Default:
        break;
    }
    return "default";
}

const char* presentationName(UIModalPresentationStyle style) {
    switch (style) {
    case UIModalPresentationStyle::FullScreen:
        return "full-screen";
    case UIModalPresentationStyle::FormSheet:
        return "form-sheet";
    case UIModalPresentationStyle::Popover:
        return "popover";
    case UIModalPresentationStyle::PageSheet:
    case UIModalPresentationStyle::Automatic:
        break;
    }
    return "page-sheet";
}

const char* statusBarStyleName(UIStatusBarStyle style) {
    switch (style) {
    case UIStatusBarStyle::LightContent:
        return "light-content";
    case UIStatusBarStyle::DarkContent:
        return "dark-content";
    case UIStatusBarStyle::Default:
        break;
    }
    return "default";
}

std::string lastPathComponent(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A controller's own title as a back button or a bar shows it.
std::string titleOf(UIViewController& controller) {
    if (const auto& title = controller.navigationItem().title(); title && !title->empty()) {
        return *title;
    }
    return controller.title().value_or("");
}

// The number of a screen (a controller or a dialog); 0 for one that nothing owns.
template <typename Screen> std::uint64_t identity(Screen& screen) {
    const auto owned = screen.weak_from_this().lock();
    return owned ? ScreenIdentities::of(owned) : 0;
}

} // namespace

class ScreenDescription::Builder {
public:
    Builder(ScreenDescription& description, UIWindow& window)
        : description_(description), window_(window), traits_(window.traitCollection()) {}

    Json build() {
        Json out = {
            {"version", description_.version_},
            {"size", {{"width", window_.bounds().width()}, {"height", window_.bounds().height()}}},
            {"idiom", UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? "tablet"
                                                                                                  : "phone"},
            {"appearance", traits_.userInterfaceStyle() == UIUserInterfaceStyle::Dark ? "dark" : "light"},
            {"language", foundation::Bundle::preferredLanguage()},
            {"tint", describer(0).color(window_.tintColor())},
        };
        out["statusBar"] = statusBar();
        const auto& root = window_.rootViewController();
        out["screen"] = root ? controller(*root, 0) : Json(nullptr);
        Json layers = Json::array();
        for (auto* presented = root ? root->presentedViewController().get() : nullptr; presented != nullptr;
             presented = presented->presentedViewController().get()) {
            layers.push_back(presentedController(*presented, static_cast<int>(layers.size()) + 1));
        }
        for (const auto& view : window_.subviews()) {
            if (auto dialog = std::dynamic_pointer_cast<ModalDialogView>(view);
                dialog && !dialog->isHidden()) {
                layers.push_back(modalDialog(*dialog, static_cast<int>(layers.size()) + 1));
            }
        }
        description_.targets_.setTopLayer(static_cast<int>(layers.size()));
        const Json& top = layers.empty() ? out["screen"] : layers.back();
        description_.top_ = top.is_object() ? top.value("screenId", std::uint64_t{0}) : 0;
        out["top"] = description_.top_;
        out["layers"] = std::move(layers);
        const std::string& focus = description_.targets_.focus();
        out["focus"] = focus.empty() ? Json(nullptr) : Json(focus);
        return out;
    }

private:
    ViewDescriber describer(int layer) {
        return ViewDescriber(traits_, description_.targets_, description_.images_, layer);
    }

    Json statusBar() {
        const auto& root = window_.rootViewController();
        const UIStatusBarStyle style = root ? root->preferredStatusBarStyle() : UIStatusBarStyle::Default;
        const bool dark = traits_.userInterfaceStyle() == UIUserInterfaceStyle::Dark;
        const bool lightText =
            style == UIStatusBarStyle::LightContent || (style == UIStatusBarStyle::Default && dark);
        const auto foreground = UIApplication::sharedApplication().statusBar().foregroundColor();
        const UIColor color = foreground.value_or(lightText ? UIColor::whiteColor() : UIColor::blackColor());
        return {{"style", statusBarStyleName(style)}, {"color", describer(0).color(color)}};
    }

    // A screen: through nested navigation controllers down to the controller on top, with
    // the bar that shows (the outermost one not hidden) and the back button of the
    // innermost stack that can go back.
    Json controller(UIViewController& start, int layer) {
        ViewDescriber views = describer(layer);
        std::vector<UINavigationController*> stacks;
        UIViewController* top = &start;
        while (auto* navigation = dynamic_cast<UINavigationController*>(top)) {
            stacks.push_back(navigation);
            top = navigation->topViewController().get();
            if (top == nullptr) {
                break;
            }
        }
        // How deep the shown controller sits: a push or a pop shows another screen.
        std::size_t depth = 1;
        for (auto* navigation : stacks) {
            depth += navigation->viewControllers().size();
        }
        Json out = {{"kind", stacks.empty() ? "screen" : "navigation"},
                    {"layer", layer},
                    {"depth", depth},
                    {"screenId", identity(top != nullptr ? *top : start)}};
        UINavigationController* barOwner = nullptr;
        for (auto* navigation : stacks) {
            if (!navigation->isNavigationBarHidden()) {
                barOwner = navigation;
                break;
            }
        }
        out["bar"] = barOwner != nullptr && top != nullptr ? navigationBar(*barOwner, stacks, *top, views)
                                                           : Json(nullptr);
        out["content"] =
            top != nullptr && top->isViewLoaded() ? views.describe(*top->view(), "") : Json(nullptr);
        return out;
    }

    Json navigationBar(UINavigationController& owner, const std::vector<UINavigationController*>& stacks,
                       UIViewController& top, ViewDescriber& views) {
        const UINavigationBar& bar = *owner.navigationBar();
        const auto shadow = bar.shadowImage();
        UINavigationItem& item = top.navigationItem();
        Json out = {
            {"height", bar.frame().height()},
            {"barTint", bar.barTintColor() ? Json(views.color(*bar.barTintColor())) : Json(nullptr)},
            {"tint", views.color(bar.tintColor())},
            {"translucent", bar.isTranslucent()},
            {"hairline", !shadow || shadow->size().height > 0},
            {"title", titleOf(top)},
        };
        out["titleView"] = item.titleView() ? views.describe(*item.titleView(), "title") : Json(nullptr);
        out["back"] = backButton(stacks, views);
        out["left"] = barButton(item.leftBarButtonItem(), "left", views);
        out["right"] = barButton(item.rightBarButtonItem(), "right", views);
        out["search"] = nullptr;
        if (const auto& search = item.searchController()) {
            Json bar = views.describe(*search->searchBar(), "");
            bar["active"] = search->isActive();
            out["search"] = std::move(bar);
        }
        return out;
    }

    Json backButton(const std::vector<UINavigationController*>& stacks, ViewDescriber& views) {
        for (auto stack = stacks.rbegin(); stack != stacks.rend(); ++stack) {
            const auto& controllers = (*stack)->viewControllers();
            if (controllers.size() < 2) {
                continue;
            }
            // The previous screen's title, or "Back" where that does not fit or is empty.
            const std::string shortTitle = SystemStrings::localized("Back");
            std::string title = titleOf(*controllers[controllers.size() - 2]);
            if (title.empty()) {
                title = shortTitle;
            }
            ScreenTarget target;
            target.kind = ScreenTarget::Kind::Back;
            target.label = title;
            target.controller = (*stack)->weak_from_this();
            return {{"id", views.addTarget("back", "", std::move(target))},
                    {"title", title},
                    {"shortTitle", shortTitle}};
        }
        return nullptr;
    }

    Json barButton(const std::shared_ptr<UIBarButtonItem>& item, std::string_view side,
                   ViewDescriber& views) {
        if (!item) {
            return nullptr;
        }
        ScreenTarget target;
        target.kind = ScreenTarget::Kind::BarButton;
        target.label = item->title();
        target.barItem = item;
        Json out = {
            {"id", views.addTarget("bar", side, std::move(target))},
            {"title", item->title()},
            {"style", item->style() == UIBarButtonItemStyle::Done ? "done" : "plain"},
            {"enabled", item->isEnabled()},
        };
        out["tint"] = item->tintColor() ? Json(views.color(*item->tintColor())) : Json(nullptr);
        return out;
    }

    Json presentedController(UIViewController& presented, int layer) {
        if (auto* alert = dynamic_cast<UIAlertController*>(&presented)) {
            return alertController(*alert, layer);
        }
        if (auto* share = dynamic_cast<UIActivityViewController*>(&presented)) {
            return shareSheet(*share, layer);
        }
        if (auto* picker = dynamic_cast<UIDocumentPickerViewController*>(&presented)) {
            return documentPicker(*picker, layer);
        }
        Json out = controller(presented, layer);
        out["presentation"] = presentationName(presented.modalPresentationStyle());
        return out;
    }

    ScreenTarget controllerTarget(ScreenTarget::Kind kind, UIViewController& controller,
                                  std::string label = {}) {
        ScreenTarget target;
        target.kind = kind;
        target.label = std::move(label);
        target.controller = controller.weak_from_this();
        return target;
    }

    Json alertController(UIAlertController& alert, int layer) {
        ViewDescriber views = describer(layer);
        const bool sheet = alert.preferredStyle() == UIAlertControllerStyle::ActionSheet;
        Json out = {
            {"kind", sheet ? "action-sheet" : "alert"},
            {"layer", layer},
            {"screenId", identity(alert)},
            {"title", alert.title() ? Json(*alert.title()) : Json(nullptr)},
            {"message", alert.message() ? Json(*alert.message()) : Json(nullptr)},
        };
        Json fields = Json::array();
        for (const auto& field : alert.textFields()) {
            fields.push_back(views.describe(*field, "alert"));
        }
        out["fields"] = std::move(fields);
        Json actions = Json::array();
        for (std::size_t index = 0; index < alert.actions().size(); ++index) {
            const auto& action = alert.actions()[index];
            ScreenTarget target = controllerTarget(ScreenTarget::Kind::AlertAction, alert, action->title());
            target.index = index;
            actions.push_back({
                {"id", views.addTarget("alert:action", std::to_string(index), std::move(target))},
                {"title", action->title()},
                {"style", actionStyleName(action->style())},
                {"enabled", action->isEnabled()},
                {"preferred", action == alert.preferredAction()},
            });
        }
        out["actions"] = std::move(actions);
        return out;
    }

    Json shareSheet(UIActivityViewController& share, int layer) {
        ViewDescriber views = describer(layer);
        const std::string close = SystemStrings::localized("Close");
        Json out = {{"kind", "share"},
                    {"layer", layer},
                    {"screenId", identity(share)},
                    {"title", SystemStrings::localized("Share")},
                    {"closeTitle", close},
                    {"saveTitle", SystemStrings::localized("Save to Files")}};
        out["id"] =
            views.addTarget("share", "", controllerTarget(ScreenTarget::Kind::ShareSheet, share, close));
        Json items = Json::array();
        for (const auto& item : share.activityItems()) {
            if (item.starts_with(fileScheme)) {
                const std::string path = item.substr(fileScheme.size());
                items.push_back(
                    {{"kind", "file"},
                     {"name", lastPathComponent(path)},
                     {"download", "/download/" + std::to_string(description_.downloads_.size())}});
                description_.downloads_.push_back(path);
            } else if (item.starts_with("http://") || item.starts_with("https://")) {
                items.push_back({{"kind", "url"}, {"url", item}});
            } else {
                items.push_back({{"kind", "text"}, {"text", item}});
            }
        }
        out["items"] = std::move(items);
        // On a tablet the sheet is a popover pointing at its source, in screen points.
        const auto& popover = share.popoverPresentationController();
        const auto source = popover.sourceView();
        out["anchor"] = nullptr;
        if (source && UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
            const CGRect anchor = source->convertRect(popover.sourceRect(), nullptr);
            out["anchor"] = {{"x", anchor.origin.x},
                             {"y", anchor.origin.y},
                             {"width", anchor.size.width},
                             {"height", anchor.size.height}};
        }
        return out;
    }

    Json documentPicker(UIDocumentPickerViewController& picker, int layer) {
        ViewDescriber views = describer(layer);
        const std::string cancel = SystemStrings::localized("Cancel");
        Json out = {{"kind", "picker"},
                    {"layer", layer},
                    {"screenId", identity(picker)},
                    {"title", SystemStrings::localized("Browse")},
                    {"cancelTitle", cancel},
                    {"chooseTitle", SystemStrings::localized("Choose a document…")}};
        out["id"] = views.addTarget("picker", "",
                                    controllerTarget(ScreenTarget::Kind::DocumentPicker, picker, cancel));
        out["types"] = picker.documentTypes();
        out["multiple"] = picker.allowsMultipleSelection();
        return out;
    }

    Json modalDialog(ModalDialogView& dialog, int layer) {
        ViewDescriber views = describer(layer);
        Json out = {{"kind", "dialog"}, {"layer", layer}, {"screenId", identity(dialog)}};
        const auto& content = dialog.containerView();
        out["content"] = content && !content->isHidden() ? views.describe(*content, "dialog") : Json(nullptr);
        Json buttons = Json::array();
        for (std::size_t index = 0; index < dialog.buttonTitles().size(); ++index) {
            ScreenTarget target;
            target.kind = ScreenTarget::Kind::DialogButton;
            target.label = dialog.buttonTitles()[index];
            target.view = dialog.weak_from_this();
            target.index = index;
            buttons.push_back(
                {{"id", views.addTarget("dialog:button", std::to_string(index), std::move(target))},
                 {"title", dialog.buttonTitles()[index]}});
        }
        out["buttons"] = std::move(buttons);
        return out;
    }

    ScreenDescription& description_;
    UIWindow& window_;
    UITraitCollection traits_;
};

ScreenDescription ScreenDescription::describe(UIWindow& window, std::uint64_t version) {
    ScreenDescription description;
    description.version_ = version;
    description.json_ = Builder(description, window).build();
    return description;
}

ScreenDescription ScreenDescription::blank(std::uint64_t version) {
    ScreenDescription description;
    description.version_ = version;
    description.json_ = {
        {"version", version}, {"screen", nullptr}, {"layers", Json::array()}, {"focus", nullptr}, {"top", 0}};
    return description;
}

void ScreenDescription::renumber(std::uint64_t version) {
    version_ = version;
    json_["version"] = version;
}

void ScreenDescription::showBanner(const Banner& banner) {
    json_["banner"] = {{"title", banner.title}, {"message", banner.message}};
}

} // namespace display
