/*
 * Shares ownership of its image with other holders, and may hold none.
 */
#pragma once

// A view showing one image.

#include "platform/uikit/UIView.h"

#include <memory>

class UIImage;

class UIImageView : public UIView {
public:
    // Without an image the frame is empty and must be set separately.
    explicit UIImageView(std::shared_ptr<UIImage> image = nullptr);
    explicit UIImageView(CGRect frame);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);

private:
    std::shared_ptr<UIImage> image_;
};
