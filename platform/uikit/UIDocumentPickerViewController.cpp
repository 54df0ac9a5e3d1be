/*
 * Turns the user's choice or cancellation into a dismissal followed by a delegate call, in that
 * order.
 */
#include "platform/uikit/UIDocumentPickerViewController.h"

#include "platform/uikit/UIDocumentPickerDelegate.h"

UIDocumentPickerViewController::UIDocumentPickerViewController(std::vector<std::string> documentTypes,
                                                               UIDocumentPickerMode mode)
    : documentTypes_(std::move(documentTypes)), mode_(mode) {
    setModalPresentationStyle(UIModalPresentationStyle::FormSheet);
}

void UIDocumentPickerViewController::userPickDocuments(const std::vector<std::string>& urls) {
    // Dismissal may drop the last other owner, so this reference keeps the picker alive for the
    // delegate call, which receives *this.
    auto self = weak_from_this().lock();
    dismissViewControllerAnimated(true);
    // An empty selection still closes the picker, but the delegate hears nothing.
    if (delegate_ != nullptr && !urls.empty()) {
        delegate_->didPickDocumentsAtURLs(*this, urls);
    }
}

void UIDocumentPickerViewController::userCancel() {
    auto self = weak_from_this().lock();
    dismissViewControllerAnimated(true);
    if (delegate_ != nullptr) {
        delegate_->documentPickerWasCancelled(*this);
    }
}
