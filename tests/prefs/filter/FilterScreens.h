#pragma once

// The filter screens as the settings host shows them: the screen stack of the rule
// screens, the main preference file written and read back, the reminder over the key
// window, and the screens' own tables and sheets.

#include "platform/uikit/ModalDialogView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/filter/VLMEditItemController.h"
#include "prefs/filter/VLMEditTableController.h"
#include "prefs/filter/VLMFilterTableController.h"
#include "tests/prefs/ScreenStack.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace prefs::testsupport {

class FilterScreens : public testing::Test {
protected:
    // The reminder is declined unless a test asks for it, so it does not cover the rows.
    FilterScreens() { stack.writeFile(FilterRuleStore::baseFilePath, {{"NotificationAlert", true}}); }

    void writeMain(const foundation::Dictionary& contents) {
        stack.writeFile(FilterRuleStore::mainFilePath, contents);
    }
    foundation::Dictionary mainFile() const {
        return stack.readFile(FilterRuleStore::mainFilePath).dictionary;
    }
    foundation::Array stored(const char* list) const {
        return mainFile().array(list).value_or(foundation::Array());
    }
    std::size_t mainWrites() const { return stack.writesOf(FilterRuleStore::mainFilePath); }

    // Opens the filter list from the pane, as its link row does.
    void openFilterList() {
        filterList = VLMFilterTableController::make();
        stack.open(filterList);
    }
    UITableView& listTable() { return *filterList->tableView(); }
    // Taps a rule of the filter list and returns the condition list editor it opened.
    std::shared_ptr<VLMEditTableController> openRule(int section, int row) {
        EXPECT_TRUE(listTable().userSelectRow({section, row}));
        auto editor = std::dynamic_pointer_cast<VLMEditTableController>(stack.top());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // Taps a row of the condition list editor and returns the item editor it opened.
    std::shared_ptr<VLMEditItemController> openItem(VLMEditTableController& editor, int row) {
        EXPECT_TRUE(editor.tableView()->userSelectRow({0, row}));
        auto itemEditor = std::dynamic_pointer_cast<VLMEditItemController>(stack.top());
        EXPECT_NE(itemEditor, nullptr);
        return itemEditor;
    }
    // Taps a row that opens a sheet and chooses the action titled so.
    void choose(UITableView& table, int row, const std::string& action) {
        ASSERT_TRUE(table.userSelectRow({0, row}));
        ASSERT_NE(stack.alert(), nullptr);
        EXPECT_TRUE(stack.alert()->userChooseAction(action));
    }

    static std::vector<std::string> identifiers(const foundation::Array& rules) {
        std::vector<std::string> found;
        for (const foundation::Value& rule : rules) {
            std::optional<foundation::Dictionary> dictionary = rule.asDictionary();
            found.push_back(dictionary ? dictionary->string("sectionID").value_or("?") : "-");
        }
        return found;
    }
    static foundation::Dictionary rule(const std::string& identifier, foundation::Array items = {}) {
        foundation::Dictionary made = FilterRuleStore::newRule(identifier);
        made.set("items", items);
        return made;
    }
    static foundation::Dictionary item(const char* type, const char* method, const char* keyword) {
        return {{"type", type}, {"method", method}, {"keyword", keyword}};
    }

    // The reminder over the key window, or null.
    static std::shared_ptr<ModalDialogView> reminder() {
        for (const auto& view : UIApplication::sharedApplication().keyWindow()->subviews()) {
            if (auto dialog = std::dynamic_pointer_cast<ModalDialogView>(view))
                return dialog;
        }
        return nullptr;
    }

    ScreenStack stack;
    std::shared_ptr<VLMFilterTableController> filterList;
};

} // namespace prefs::testsupport
