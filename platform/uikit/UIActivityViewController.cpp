/*
 * Holds the items to share, presents itself as a popover and closes by an animated dismissal.
 */
#include "platform/uikit/UIActivityViewController.h"

UIActivityViewController::UIActivityViewController(std::vector<std::string> activityItems)
    : items_(std::move(activityItems)) {
    setModalPresentationStyle(UIModalPresentationStyle::Popover);
}

void UIActivityViewController::userClose() {
    dismissViewControllerAnimated(true);
}
