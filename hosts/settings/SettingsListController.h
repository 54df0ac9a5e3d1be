/*
 * Declares a table screen that holds its own copy of the entries and leaves opening them to a
 * callback, so it needs to know nothing of bundles or navigation. The same object is screen, data
 * source and delegate.
 */
#pragma once

// The Settings app's first screen: one row per installed preference bundle entry.
// Choosing a row asks the app to open that entry.

#include "hosts/settings/SettingsEntry.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <vector>

class UITableView;

class SettingsListController : public UIViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate {
public:
    using OpenEntry = std::function<void(const SettingsEntry& entry)>;

    SettingsListController(std::vector<SettingsEntry> entries, OpenEntry openEntry);

    const std::vector<SettingsEntry>& entries() const { return entries_; }
    // Null until loadView has run.
    const std::shared_ptr<UITableView>& table() const { return table_; }

    void loadView() override;

    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // Indexed by table row; changing it while the table is shown would put rows and entries out of
    // step.
    std::vector<SettingsEntry> entries_;
    // May be empty, in which case a tap opens nothing.
    OpenEntry openEntry_;
    std::shared_ptr<UITableView> table_;
};
