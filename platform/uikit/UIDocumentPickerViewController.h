#pragma once

// The system's document picker for some document types. The display uploads the file
// the user picks into the device and hands its address over.

#include "platform/uikit/UIViewController.h"

#include <string>
#include <vector>

class UIDocumentPickerDelegate;

enum class UIDocumentPickerMode : int { Import = 0, Open = 1, ExportToService = 2, MoveToService = 3 };

class UIDocumentPickerViewController : public UIViewController {
public:
    // Where the copies of documents picked in import mode arrive: the Settings app's
    // inbox, whose files belong to the app, which removes them once it has read them.
    static constexpr const char* importInbox = "/var/mobile/tmp/com.apple.Preferences-Inbox";

    UIDocumentPickerViewController(std::vector<std::string> documentTypes, UIDocumentPickerMode mode);

    const std::vector<std::string>& documentTypes() const { return documentTypes_; }
    UIDocumentPickerMode documentPickerMode() const { return mode_; }
    UIDocumentPickerDelegate* delegate() const { return delegate_; }
    void setDelegate(UIDocumentPickerDelegate* delegate) { delegate_ = delegate; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

    // Input: the picker closes, then the delegate hears of the choice.
    void userPickDocuments(const std::vector<std::string>& urls);
    void userCancel();

private:
    std::vector<std::string> documentTypes_;
    UIDocumentPickerMode mode_;
    UIDocumentPickerDelegate* delegate_ = nullptr;
    bool allowsMultipleSelection_ = false;
};
