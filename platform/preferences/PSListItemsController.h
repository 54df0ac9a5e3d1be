#pragma once

// The screen a list row opens: one row per choice of the list's specifier, the current
// one checked. Choosing a row hands its value to the list's pane (setPreferenceValue with
// the list's specifier) and moves the checkmark.

#include "platform/preferences/PSListController.h"

#include <memory>
#include <optional>
#include <string_view>

class PSListItemsController : public PSListController {
public:
    std::string_view className() const override { return "PSListItemsController"; }

    void viewDidLoad() override;
    // One list-item row per title of specifier(), built on the first call.
    const PSSpecifierList& specifiers() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // The pane that pushed this screen, when it is a list controller.
    std::shared_ptr<PSListController> pane() const;
    static void showCheckmark(UITableViewCell& cell, const PSSpecifier& item,
                              const std::optional<foundation::Value>& chosen);
};
