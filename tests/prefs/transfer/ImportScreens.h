#pragma once

// The import selection screen as a person meets it: pushed with an imported dictionary
// over a plain pane, SpringBoard's answer delivered through the run loop, switches
// flipped, the title button tapped and a merge type chosen. Rules are built and read
// back in a short form, "identifier:keyword,keyword".

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UISwitch.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/root/VLMXImportAppListViewController.h"
#include "tests/prefs/ScreenStack.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace prefs::testsupport {

// The applications SpringBoard reports.
inline const foundation::Dictionary installedApps{
    {"com.a", "Alpha"}, {"com.b", "Beta"}, {"com.c", "Gamma"}, {"com.x", "Xray"}};

// A rule with the defaults of a new rule and one condition item per keyword.
inline foundation::Dictionary rule(const std::string& identifier, const std::vector<std::string>& keywords) {
    foundation::Dictionary made = FilterRuleStore::newRule(identifier);
    foundation::Array items = *FilterRuleStore::items(made);
    for (const std::string& keyword : keywords) {
        foundation::Dictionary item = FilterRuleStore::newConditionItem();
        item.set("keyword", keyword);
        items.append(item);
    }
    return made;
}

// "identifier:keyword,keyword" for each rule of the list; "?" for what is not a rule.
inline std::vector<std::string> summary(const std::optional<foundation::Array>& list) {
    std::vector<std::string> rules;
    for (const foundation::Value& value : list.value_or(foundation::Array())) {
        std::optional<foundation::Dictionary> each = value.asDictionary();
        if (!each) {
            rules.push_back("?");
            continue;
        }
        std::string text = each->string("sectionID").value_or("?") + ":";
        for (const foundation::Value& item : FilterRuleStore::items(*each).value_or(foundation::Array())) {
            std::optional<foundation::Dictionary> condition = item.asDictionary();
            text += (text.back() == ':' ? "" : ",") +
                    (condition ? condition->string("keyword").value_or("?") : std::string("?"));
        }
        rules.push_back(text);
    }
    return rules;
}

class ImportScreens : public testing::Test {
protected:
    std::shared_ptr<VLMXImportAppListViewController>
    openImport(std::optional<foundation::Dictionary> imported) {
        auto screen = VLMXImportAppListViewController::make();
        screen->setPlist(std::move(imported));
        stack.open(screen);
        return screen;
    }
    std::shared_ptr<VLMXImportAppListViewController>
    openAnswered(const foundation::Dictionary& imported,
                 const foundation::Dictionary& answer = installedApps) {
        auto screen = openImport(imported);
        stack.answerAppList(answer);
        return screen;
    }

    // The title button, then the merge type of the alert.
    void confirm(VLMXImportAppListViewController& screen, const std::string& mergeType) {
        titleButton(screen).userTap();
        auto alert = stack.alert();
        ASSERT_NE(alert, nullptr) << "no merge-type alert";
        ASSERT_TRUE(alert->userChooseAction(mergeType));
    }
    static UIButton& titleButton(VLMXImportAppListViewController& screen) {
        return dynamic_cast<UIButton&>(*screen.navigationItem().titleView());
    }
    static UISwitch& rowSwitch(VLMXImportAppListViewController& screen, int row) {
        return dynamic_cast<UISwitch&>(*ScreenStack::cell(*screen.tableView(), row)->accessoryView());
    }
    static std::vector<bool> switchStates(VLMXImportAppListViewController& screen) {
        std::vector<bool> states;
        for (int row = 0; row < screen.tableView()->numberOfRowsInSection(0); ++row)
            states.push_back(rowSwitch(screen, row).isOn());
        return states;
    }
    static UISearchBar& searchBar(VLMXImportAppListViewController& screen) {
        return *screen.searchController()->searchBar();
    }
    static void tapCheckAll(VLMXImportAppListViewController& screen) {
        screen.navigationItem().rightBarButtonItem()->userTap();
    }

    void writeMain(const foundation::Dictionary& contents) {
        stack.writeFile(FilterRuleStore::mainFilePath, contents);
    }
    foundation::PropertyListRead mainFile() const { return stack.readFile(FilterRuleStore::mainFilePath); }
    std::vector<std::string> stored(const char* list) const {
        return summary(mainFile().dictionary.array(list));
    }

    ScreenStack stack;
};

} // namespace prefs::testsupport
