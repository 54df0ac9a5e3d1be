/*
 * Runs a settings pane: it loads the rows, stores changed values, collapses rows whose required
 * toggle is off, and colours the bars. requiredToggles_ links the first three: loadSpecifiers
 * fills it, setPreferenceValue keeps it current and the row heights read it. For the theme,
 * loadView must read the settings before anything is coloured; appearing then puts the bar theme
 * on and disappearing takes it off. navbarThemed_ remembers which of the two holds, so that a new
 * theme colour can be applied without changing it.
 */
#include "prefs/framework/VLMSPSettingsController.h"

#include "platform/foundation/Process.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/AudioServices.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWindow.h"
#include "prefs/framework/Localization.h"
#include "prefs/framework/PaneSettings.h"
#include "prefs/framework/PreferenceDomain.h"

#include <typeindex>

namespace {

const runtime::ClassRegistration<VLMSPSettingsController> registration{
    "VLMSPSettingsController", "PSListController", {{"respring", &VLMSPSettingsController::respring}}};

// Gives nullopt both for a row that names no domain and for a name PreferenceDomain does not
// accept; callers treat the two alike.
std::optional<PreferenceDomain> domainOf(const PSSpecifier& specifier) {
    auto domain = specifier.defaults();
    return domain ? PreferenceDomain::named(*domain) : std::nullopt;
}

bool announcesUserDefaults(std::string_view key) {
    return key == "customBackgroundColor" || key == "lsCustomBackgroundColor";
}

// The domain goes out as the specifier spells it, without the check in domainOf, and is left out
// when the specifier names none.
void announceUserDefaults(const std::string& key, const foundation::Value& value,
                          const PSSpecifier& specifier) {
    foundation::Dictionary userInfo{{"key", key}, {"value", value}};
    if (auto domain = specifier.defaults())
        userInfo.set("domain", *domain);
    notify::DistributedNotificationCenter::defaultCenter().postNotification(
        VLMSPSettingsController::userDefaultsAnnouncement, std::nullopt, userInfo);
}

// For "vibrate" the new value is itself the sound number, so the user feels or hears the choice
// just made. That test comes first, so a segmented "vibrate" row does not play the segment sound.
void playChangeSound(const std::string& key, const foundation::Value& value, const PSSpecifier& specifier) {
    if (key == "vibrate")
        AudioServicesPlaySystemSound(static_cast<SystemSoundID>(value.integerValue()));
    else if (specifier.cellType() == PSCellType::Segment)
        AudioServicesPlaySystemSound(VLMSPSettingsController::segmentSound);
}

// Killing backboardd takes the running interface down with it, this app included, so no work
// should be left for after this call. The first list entry is the program's own name; the
// arguments proper start at "-9".
void respringDevice() {
    // The result is not looked at: a failed spawn shows nothing and awaits nothing.
    (void)foundation::Process::spawn("/usr/bin/killall", {"killall", "-9", "backboardd"});
}

std::shared_ptr<UIWindow> firstKeyWindow() {
    for (const auto& window : UIApplication::sharedApplication().windows()) {
        if (window->isKeyWindow())
            return window;
    }
    return nullptr;
}

// Only some releases let a screen colour the status bar; the runtime tells which.
void setStatusBarForeground(std::optional<UIColor> color) {
    if (runtime::Runtime::classRespondsTo("UIStatusBar", "setForegroundColor"))
        UIApplication::sharedApplication().statusBar().setForegroundColor(color);
}

bool isDark(const UITraitCollection& traits) {
    return traits.userInterfaceStyle() == UIUserInterfaceStyle::Dark;
}

// The store plays the segment sound for the framework's segmented-control cell, type 9.
static_assert(static_cast<int>(PSCellType::Segment) == 9);

} // namespace

// An empty list counts as not loaded yet, so the rows are read on first use, and a pane that
// yields no rows is read again at the next call.
const PSSpecifierList& VLMSPSettingsController::specifiers() {
    if (PSListController::specifiers().empty())
        loadSpecifiers();
    return PSListController::specifiers();
}

void VLMSPSettingsController::loadSpecifiers() {
    setSpecifiers(loadSpecifiersFromPlistName(plistName(), weakSelf()));
    // Asks the base class directly, since this class's specifiers() would start loading again if
    // the list came back empty.
    const PSSpecifierList& loaded = PSListController::specifiers();
    if (!requiredToggles_)
        requiredToggles_ = foundation::Dictionary();
    // Two passes are needed because a row may stand above the toggle it requires. The first enters
    // each required key as 0, the second puts in the real values. If a row requires "enabled" and
    // that toggle is stored as true, its entry goes from 0 to true and the row shows.
    for (const auto& specifier : loaded) {
        if (auto required = specifier->stringPropertyForKey("requires"))
            requiredToggles_->set(*required, 0);
    }
    for (const auto& specifier : loaded) {
        auto key = specifier->key();
        if (!key || !requiredToggles_->contains(*key))
            continue;
        // A row with neither a stored value nor a default leaves its 0.
        if (auto value = readPreferenceValue(specifier))
            requiredToggles_->set(*key, *value);
    }
}

// An empty update block makes the table ask for the row heights again and animate the change,
// without reloading any cell.
void VLMSPSettingsController::updateVisibility() {
    if (auto table = this->table()) {
        table->beginUpdates();
        table->endUpdates();
    }
}

// Looks in the stored domain first and then at the specifier's default. Only absence falls
// through, so a stored 0 wins over a default of 1.
std::optional<foundation::Value>
VLMSPSettingsController::readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier) {
    if (!specifier)
        return std::nullopt;
    auto key = specifier->key();
    auto domain = domainOf(*specifier);
    if (key && domain) {
        if (auto stored = domain->value(*key))
            return stored;
    }
    if (const foundation::Value* fallback = specifier->defaultValue())
        return *fallback;
    return std::nullopt;
}

// The order matters. The toggle entry changes before updateVisibility, because the heights are
// computed from it. The value is written before either notification goes out, so that a listener
// reading the domain again can find it. The respring question comes after the write, so cancelling
// it keeps the new value.
void VLMSPSettingsController::setPreferenceValue(const foundation::Value& value,
                                                 const std::shared_ptr<PSSpecifier>& specifier) {
    if (!specifier)
        return;
    PSListController::setPreferenceValue(value, specifier);
    auto key = specifier->key();
    if (key && requiredToggles_ && requiredToggles_->contains(*key)) {
        requiredToggles_->set(*key, value);
        updateVisibility();
    }
    // A domain that is not reverse-DNS is a failed write: ignored, as every failed write is.
    if (auto domain = domainOf(*specifier); key && domain)
        (void)domain->setValue(*key, value);
    if (key && announcesUserDefaults(*key))
        announceUserDefaults(*key, value, *specifier);
    if (auto notification = specifier->stringPropertyForKey("PostNotification"))
        notify::DarwinNotificationCenter::shared().postNotification(*notification);
    if (specifier->propertyForKey("needRespring"))
        respring();
    if (key)
        playChangeSound(*key, value, *specifier);
}

void VLMSPSettingsController::respring() {
    presentRespringConfirmation("Apply");
}

// Nothing restarts until the user picks the destructive action; Cancel has no handler and just
// closes the alert.
void VLMSPSettingsController::presentRespringConfirmation(std::string_view titleKey) {
    auto alert = UIAlertController::alertControllerWithTitle(
        localization::string(titleKey), localization::string("Are you confirming respring?"),
        UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(localization::string("Respring"),
                                                    UIAlertActionStyle::Destructive,
                                                    [](UIAlertAction&) { respringDevice(); }));
    alert->addAction(
        UIAlertAction::actionWithTitle(localization::string("Cancel"), UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// An index path without a specifier is left to the base class, like any row that is not collapsed.
double VLMSPSettingsController::heightForRowAtIndexPath(UITableView& tableView,
                                                        const NSIndexPath& indexPath) {
    auto specifier = specifierAtIndexPath(indexPath);
    if (specifier && isCollapsed(*specifier))
        return collapsedRowHeight;
    return PSListController::heightForRowAtIndexPath(tableView, indexPath);
}

void VLMSPSettingsController::willDisplayCell(UITableView& tableView, UITableViewCell& cell,
                                              const NSIndexPath& indexPath) {
    PSListController::willDisplayCell(tableView, cell, indexPath);
    // A collapsed cell keeps its contents at full size; without clipping they would draw over the
    // neighbouring rows.
    cell.setClipsToBounds(true);
}

// A required key with no entry counts as off, so the row stays collapsed. Only the toggle's value
// is looked at, not whether the toggle's own row is collapsed.
bool VLMSPSettingsController::isCollapsed(const PSSpecifier& specifier) const {
    auto required = specifier.stringPropertyForKey("requires");
    if (!required)
        return false;
    const foundation::Value* toggle = requiredToggles_ ? requiredToggles_->find(*required) : nullptr;
    return toggle == nullptr || !toggle->boolValue();
}

// The base call comes first because setThemeColor tints the view, and loadSettings comes before it
// because colouring the bar reads settings_. Without a tint colour, themeColor_ is left as it was.
void VLMSPSettingsController::loadView() {
    PSListController::loadView();
    loadSettings();
    if (auto tint = settings_->color(PaneSettings::tintColorKey))
        setThemeColor(*tint);
}

// The theme comes from the plist with the same name as the one that supplies the rows.
void VLMSPSettingsController::loadSettings() {
    auto bundle = resourceBundle();
    auto path = bundle ? bundle->pathForResource(plistName(), "plist") : std::nullopt;
    // A missing or unreadable file gives empty settings, and so no theme.
    const foundation::PropertyListRead file =
        path ? foundation::PropertyListFile::readHost(*path) : foundation::PropertyListRead{};
    setSettings(std::make_shared<PaneSettings>(file.dictionary));
}

// Null is turned into empty settings, because the theme methods dereference settings_ without a
// check.
void VLMSPSettingsController::setSettings(std::shared_ptr<PaneSettings> settings) {
    settings_ = settings ? std::move(settings) : std::make_shared<PaneSettings>();
}

void VLMSPSettingsController::viewDidLoad() {
    PSListController::viewDidLoad();
    setTitle(std::string());
    // The blank view together with the empty title keeps text out of the middle of the bar.
    navigationItem().setTitleView(std::make_shared<UIView>(CGRect(0, 0, titleViewSize, titleViewSize)));
    setNavbarThemed(true);
}

// The theme is put on at each appearance, not just at loading, because viewWillDisappear removes
// it.
void VLMSPSettingsController::viewWillAppear(bool animated) {
    PSListController::viewWillAppear(animated);
    setNavbarThemed(true);
    setStatusBarForeground(hasBarTheme() ? std::optional(UIColor::whiteColor()) : std::nullopt);
}

// The bar belongs to the outer navigation controller and outlasts this pane, so its colours must
// be given back before another screen shows under it.
void VLMSPSettingsController::viewWillDisappear(bool animated) {
    PSListController::viewWillDisappear(animated);
    setNavbarThemed(false);
    setStatusBarForeground(std::nullopt);
}

// themeColor_ is set first because lightBarColor falls back on it when the bar is coloured at the
// end.
void VLMSPSettingsController::setThemeColor(const UIColor& color) {
    themeColor_ = color;
    view()->setTintColor(color);
    if (auto window = firstKeyWindow())
        window->setTintColor(color);
    // typeid(*this) names the class of the actual object, so a subclass tints the switches in its
    // own panes.
    UISwitch::appearanceWhenContainedInInstancesOfClasses({std::type_index(typeid(*this))}).onTintColor =
        color;
    // Passes the current state back in: the new colour reaches the bar if the theme is on, and a
    // pane that is not themed stays so.
    setNavbarThemed(navbarThemed_);
}

UIStatusBarStyle VLMSPSettingsController::preferredStatusBarStyle() const {
    return hasBarTheme() ? UIStatusBarStyle::LightContent : UIStatusBarStyle::Default;
}

// A bar colour for either appearance is enough; a text colour alone does not count as a theme.
bool VLMSPSettingsController::hasBarTheme() const {
    return lightBarColor() || settings_->color(PaneSettings::darkHeaderColorKey);
}

// NOTE: White items on the platform's white bar (and a white clock) cannot be seen, so a
// pane without bar colours keeps the platform's translucent bar and its tinted items.
void VLMSPSettingsController::setNavbarThemed(bool themed) {
    // Recorded before the bar is looked up, so the state is right even when there is no bar yet.
    navbarThemed_ = themed;
    UINavigationBar* bar = themedBar();
    if (!bar)
        return;
    // Going back means copying the app-wide appearance values onto the bar, since what was set on
    // it directly would otherwise stay.
    if (!themed || !hasBarTheme()) {
        const UINavigationBar::Appearance& proxy = UINavigationBar::appearance();
        bar->setBarTintColor(proxy.barTintColor);
        bar->setTintColor(proxy.tintColor);
        bar->setShadowImage(proxy.shadowImage);
        bar->setTranslucent(true);
        return;
    }
    // Dark mode replaces background and items separately. With a dark header colour but no dark
    // text colour, the bar turns dark and the items keep their light-mode colour.
    std::optional<UIColor> background = lightBarColor();
    UIColor items = lightItemColor();
    if (isDark(traitCollection())) {
        if (auto dark = settings_->color(PaneSettings::darkHeaderColorKey))
            background = dark;
        items = settings_->color(PaneSettings::darkTextColorKey).value_or(items);
    }
    bar->setBarTintColor(background);
    bar->setTintColor(items);
    bar->setTranslucent(false);
    // A null shadow image would mean the platform's default line under the bar; an empty image
    // hides it.
    bar->setShadowImage(std::make_shared<UIImage>());
}

// Only the two colours depend on the appearance, so translucency and shadow are left alone. In
// dark mode a colour without a dark counterpart stays as it is.
void VLMSPSettingsController::traitCollectionDidChange(const UITraitCollection&) {
    UINavigationBar* bar = themedBar();
    if (!bar || !hasBarTheme())
        return;
    if (!isDark(traitCollection())) {
        bar->setBarTintColor(lightBarColor());
        bar->setTintColor(lightItemColor());
        return;
    }
    if (auto dark = settings_->color(PaneSettings::darkHeaderColorKey))
        bar->setBarTintColor(dark);
    if (auto dark = settings_->color(PaneSettings::darkTextColorKey))
        bar->setTintColor(dark);
}

// The pane sits in a navigation controller of its own inside the app's, and it is the outer one's
// bar that gets themed. The result is null while either controller is missing, so callers must
// check it. The outer controller keeps ownership.
UINavigationBar* VLMSPSettingsController::themedBar() const {
    UINavigationController* own = navigationController();
    UINavigationController* outer = own ? own->navigationController() : nullptr;
    return outer ? outer->navigationBar().get() : nullptr;
}

// The pane's header colour wins over the theme colour; nullopt means the pane has neither.
std::optional<UIColor> VLMSPSettingsController::lightBarColor() const {
    auto header = settings_->color(PaneSettings::headerColorKey);
    return header ? header : themeColor_;
}

// Uses the same text colour and white fallback as the banner's labels, so bar and banner match.
UIColor VLMSPSettingsController::lightItemColor() const {
    return settings_->color(PaneSettings::textColorKey).value_or(UIColor::whiteColor());
}
