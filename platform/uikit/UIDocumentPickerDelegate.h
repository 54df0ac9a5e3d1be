#pragma once

// What a document picker tells its delegate, after it has closed.

#include <string>
#include <vector>

class UIDocumentPickerViewController;

class UIDocumentPickerDelegate {
public:
    virtual ~UIDocumentPickerDelegate() = default;

    // The addresses are "file://" URLs of device paths.
    virtual void didPickDocumentsAtURLs(UIDocumentPickerViewController&, const std::vector<std::string>&) {}
    virtual void documentPickerWasCancelled(UIDocumentPickerViewController&) {}
};
