/*
 * Sizes a view to its first image, or to a given frame, and turns off user interaction in both
 * cases.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/uikit/UIImage.h"
#include "platform/uikit/VisibleChange.h"

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIView(image ? CGRect(CGPoint{}, image->size()) : CGRect()), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
}

// Replaces the image but leaves the frame as it was.
void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    uikit::setVisibleValue(image_, std::move(image));
}
