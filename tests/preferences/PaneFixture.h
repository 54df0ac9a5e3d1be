#pragma once

// What the preference tests share: a temporary bundle folder holding a specifier file and
// its string table, a pane that loads that file and records what the framework asks of it,
// and a window showing the pane inside a navigation controller, as the Settings app does.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Value.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace preferences_test {

// A bundle folder that lives as long as the test.
class TemporaryBundle {
public:
    TemporaryBundle() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-preferences-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
    }
    ~TemporaryBundle() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryBundle(const TemporaryBundle&) = delete;
    TemporaryBundle& operator=(const TemporaryBundle&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    void writeSpecifiers(const std::string& name, foundation::Array items) const {
        ASSERT_TRUE(foundation::PropertyListFile::writeHost(
                        folder_ / (name + ".plist"), foundation::Dictionary{{"items", std::move(items)}})
                        .ok());
    }
    void writeStrings(const std::string& table, const std::map<std::string, std::string>& texts) const {
        std::filesystem::create_directories(folder_ / "en.lproj");
        std::ofstream file(folder_ / "en.lproj" / (table + ".strings"));
        for (const auto& [key, text] : texts) {
            file << '"' << key << "\" = \"" << text << "\";\n";
        }
    }
    void copyFile(const std::filesystem::path& from, const std::string& name) const {
        std::filesystem::copy_file(from, folder_ / name);
    }

private:
    std::filesystem::path folder_;
};

// A pane over "<plistName>.plist" of a given folder, with values kept in memory by key.
class RecordingPane : public PSListController {
public:
    struct Write {
        foundation::Value value;
        std::shared_ptr<PSSpecifier> specifier;
    };

    RecordingPane(std::filesystem::path bundleFolder, std::string plistName)
        : bundleFolder_(std::move(bundleFolder)), plistName_(std::move(plistName)) {}

    std::shared_ptr<foundation::Bundle> resourceBundle() override {
        return foundation::Bundle::atHostPath(bundleFolder_);
    }
    const PSSpecifierList& specifiers() override {
        if (PSListController::specifiers().empty()) {
            setSpecifiers(loadSpecifiersFromPlistName(plistName_, weakSelf()));
        }
        return PSListController::specifiers();
    }
    std::optional<foundation::Value>
    readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier) override {
        ++reads;
        const auto found = stored.find(specifier->key().value_or(""));
        return found != stored.end() ? std::optional(found->second)
                                     : PSListController::readPreferenceValue(specifier);
    }
    void setPreferenceValue(const foundation::Value& value,
                            const std::shared_ptr<PSSpecifier>& specifier) override {
        writes.push_back({value, specifier});
        PSListController::setPreferenceValue(value, specifier);
    }

    std::map<std::string, foundation::Value> stored;
    std::vector<Write> writes;
    int reads = 0;

private:
    std::filesystem::path bundleFolder_;
    std::string plistName_;
};

// A key window showing a pane at the root of a navigation controller.
template <typename Pane> struct Screen {
    template <typename... Arguments>
    explicit Screen(Arguments&&... arguments)
        : pane(std::make_shared<Pane>(std::forward<Arguments>(arguments)...)),
          navigation(std::make_shared<UINavigationController>(pane)), window(std::make_shared<UIWindow>()) {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    UITableView& table() { return *pane->table(); }
    template <typename Cell> std::shared_ptr<Cell> cell(int section, int row) {
        return std::dynamic_pointer_cast<Cell>(table().cellForRowAtIndexPath({section, row}));
    }

    std::shared_ptr<Pane> pane;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UIWindow> window;
};

} // namespace preferences_test
