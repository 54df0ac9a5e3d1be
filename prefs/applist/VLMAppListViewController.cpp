/*
 * Turns the shared searchable list into a picker that reports one chosen identifier to its source.
 * make() connects the source and registers the picker as list receiver; an accepted list then
 * fills the table, and a tap notifies the source and dismisses the screen.
 */
#include "prefs/applist/VLMAppListViewController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/UITableView.h"
#include "prefs/framework/Localization.h"

namespace {

std::shared_ptr<runtime::Object> makeWithoutSource() {
    return VLMAppListViewController::make(nullptr);
}

const runtime::ClassRegistration<VLMAppListViewController> registration{
    "VLMAppListViewController", "PSViewController", {}, &makeWithoutSource};

} // namespace

std::shared_ptr<VLMAppListViewController>
VLMAppListViewController::make(std::shared_ptr<VLMAppSelecting> source) {
    auto picker = std::make_shared<VLMAppListViewController>();
    picker->srcController_ = std::move(source);
    // Comes last because it needs the shared pointer and starts the request; the source is already
    // in place when an answer arrives.
    becomeAppListReceiver(picker);
    return picker;
}

VLMAppListViewController::VLMAppListViewController() {
    setTitle(localization::string("Applications"));
}

void VLMAppListViewController::recieveAppList(const foundation::Dictionary& appList) {
    if (appList.size() <= 1)
        return;
    // Must precede updateAppList(), which sorts with the index built here.
    setFullAppList(appList);
    updateAppList(fullAppList());
}

std::shared_ptr<UITableViewCell>
VLMAppListViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    return appCell(tableView, indexPath, reuseIdentifier);
}

void VLMAppListViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Closing the picker may drop the navigation stack's reference to it.
    auto self = shared_from_this();
    // A copy, so the identifier stays valid if selectApp() leads to the list being replaced.
    std::string identifier = identifiers().at(static_cast<std::size_t>(indexPath.row));
    if (srcController_)
        srcController_->selectApp(identifier);
    tableView.deselectRowAtIndexPath(indexPath, true);
    dismissAnimated(true);
}
