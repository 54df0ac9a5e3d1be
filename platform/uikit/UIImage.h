#pragma once

// An image: its size in points, its scale and, for pictures read from a file or from
// data, the encoded PNG or JPEG bytes the display serves. Every image has a
// process-unique identifier, by which the display serves it.

#include "platform/foundation/Value.h"
#include "platform/uikit/UIGeometry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIImage {
public:
    // An empty image: no size and nothing to show (what hides a navigation bar's hairline).
    UIImage();

    // A PNG or JPEG file by device path, resolved in the device root; a name ending in
    // "@2x" or "@3x" (before the extension) gives that scale. Null when unreadable.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view devicePath);
    // The same by host path (resources of a loaded bundle).
    static std::shared_ptr<UIImage> imageWithContentsOfHostFile(const std::filesystem::path& path);
    // Null unless the bytes are a PNG or JPEG picture that decodes.
    static std::shared_ptr<UIImage> imageWithData(const foundation::Data& data, double scale = 1.0);
    // A transparent picture of the given size (points) at the given scale.
    static std::shared_ptr<UIImage> transparentImageWithSize(CGSize size, double scale);

    // The icon of an application in one of the system's icon formats, whose side in
    // points is pointsOfIconFormat(format). Another layer supplies the device's icons
    // through setApplicationIconProvider; without a provider, or for an application it
    // does not know, the icon is a generic one.
    using ApplicationIconProvider = std::function<std::shared_ptr<UIImage>(
        const std::string& bundleIdentifier, int format, double scale)>;
    static std::shared_ptr<UIImage>
    applicationIconImageForBundleIdentifier(const std::string& bundleIdentifier, int format, double scale);
    static void setApplicationIconProvider(ApplicationIconProvider provider);
    // 0: the small icon of lists and settings (29 points), 1: Spotlight's (40), any other:
    // the home screen's (60).
    static double pointsOfIconFormat(int format);
    // The picture as the home screen shows an app's icon: cut to its rounded square and
    // drawn `width` points wide (its height in proportion); null for an image without a
    // picture.
    static std::shared_ptr<UIImage> applicationIconWithWidth(const UIImage& image, double width);

    std::uint64_t identifier() const { return identifier_; }
    CGSize size() const { return size_; }
    double scale() const { return scale_; }
    // "image/png", "image/jpeg", or empty when there is nothing to serve.
    const std::string& mimeType() const { return mimeType_; }
    const std::vector<std::uint8_t>& encodedData() const { return encodedData_; }

private:
    std::uint64_t identifier_;
    CGSize size_;
    double scale_ = 1.0;
    std::string mimeType_;
    std::vector<std::uint8_t> encodedData_;
};
