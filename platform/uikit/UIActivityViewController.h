#pragma once

// The share sheet. Its items are texts or addresses ("file:///var/mobile/..." for a
// file, by device path); the display offers a file item for download.

#include "platform/uikit/UIViewController.h"

#include <string>
#include <vector>

class UIActivityViewController : public UIViewController {
public:
    explicit UIActivityViewController(std::vector<std::string> activityItems);

    const std::vector<std::string>& activityItems() const { return items_; }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }

    // Input: the user closes the sheet (after an activity or without one).
    void userClose();

private:
    std::vector<std::string> items_;
    std::vector<std::string> excluded_;
};
