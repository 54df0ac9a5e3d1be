/*
 * Turns files, raw bytes and generated pixels into images that hold their encoded picture. File
 * loading goes through a size-limited read to imageWithData, which checks the format and decodes
 * the picture once before it stores the original bytes. Generated and reshaped icons are encoded
 * as PNG and take the same path, so they pass the same checks. Application icons come from a
 * process-wide provider first and from a cache of generic icons otherwise.
 */
#include "platform/uikit/UIImage.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MutexLocker.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

// Larger files or pictures are refused rather than decoded.
constexpr std::size_t maxFileBytes = 32 * 1024 * 1024;
// Applies to each side separately; a picture of exactly 8192 by 8192 is still accepted.
constexpr int maxPixelsPerSide = 8192;

// The atomic counter gives different numbers to images made on different threads at once. Counting
// starts at 1, so 0 is not handed out at the start.
std::uint64_t nextIdentifier() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

// Judges by the leading bytes, not by a file name. The length is tested before the bytes are read,
// and an empty result makes imageWithData refuse the data.
std::string mimeTypeOf(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= sizeof png && std::equal(std::begin(png), std::end(png), bytes.begin())) {
        return "image/png";
    }
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return "image/jpeg";
    }
    return {};
}

// Decodes the whole picture once, so truncated or corrupt data is refused here and not
// by the browser.
bool decodes(const std::vector<std::uint8_t>& bytes, int& width, int& height) {
    int channels = 0;
    const auto* data = bytes.data();
    const int length = static_cast<int>(bytes.size());
    // Reads the dimensions from the header first, so an oversized picture is turned away before
    // memory for its pixels is allocated.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > maxPixelsPerSide || height > maxPixelsPerSide) {
        return false;
    }
    // The 0 keeps the picture's own channel count; the pixels serve just as proof that decoding
    // works and are freed at once.
    unsigned char* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 0);
    if (pixels == nullptr) {
        return false;
    }
    stbi_image_free(pixels);
    return true;
}

double scaleOfFileName(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    if (stem.ends_with("@3x")) {
        return 3;
    }
    if (stem.ends_with("@2x")) {
        return 2;
    }
    return 1;
}

// Expects width * height * 4 bytes in RGBA order, with rows packed at width * 4 bytes. If encoding
// fails the result stays empty, which imageWithData then refuses.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

// A light grey rounded square, the icon of an application the device has no icon for.
// Whether a pixel of a width x height picture lies inside the rounded square the home
// screen cuts every icon to.
bool insideIconShape(int x, int y, int width, int height) {
    // The distances are zero along the straight edges' inner region and grow towards a corner. For
    // 120 by 120 the radius is 27: pixel (0, 0) has dx = dy = 27, and 1458 exceeds 729, so it is
    // outside; pixel (0, 60) has dx = 27 and dy = 0, so it is just inside.
    const double radius = std::min(width, height) * 0.225;
    const double dx = std::max({radius - x, x - (width - 1 - radius), 0.0});
    const double dy = std::max({radius - y, y - (height - 1 - radius), 0.0});
    return dx * dx + dy * dy <= radius * radius;
}

std::shared_ptr<UIImage> genericIcon(double points, double scale) {
    static foundation::Mutex mutex;
    static std::map<std::pair<double, double>, std::shared_ptr<UIImage>> icons VELMO_GUARDED_BY(mutex);
    // Held while the icon is drawn, so two threads asking for the same size do not both draw it
    // and end up sharing one image.
    foundation::MutexLocker lock(mutex);
    // A missing key inserts a null entry, which is filled below; if making the image failed, the
    // entry stays null and the next call tries again.
    auto& icon = icons[{points, scale}];
    if (!icon) {
        const int side = static_cast<int>(points * scale);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 0);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (!insideIconShape(x, y, side, side)) {
                    // Skipped pixels keep the zeros the buffer was filled with, so the corners are
                    // fully transparent.
                    continue;
                }
                auto* pixel = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
                pixel[0] = pixel[1] = 200;
                pixel[2] = 205;
                pixel[3] = 255;
            }
        }
        foundation::Data data{encodePng(side, side, rgba)};
        // The scale is worked out from the whole number of pixels, so the size in points stays as
        // asked. For 29 points at 2.5, 72.5 is cut to 72 pixels, and 72 / (72 / 29) is 29 again.
        icon = UIImage::imageWithData(data, side / points);
    }
    return icon;
}

// A local static is built on first use, so the provider can be set during start-up regardless of
// the order in which source files initialise.
UIImage::ApplicationIconProvider& iconProvider() {
    static UIImage::ApplicationIconProvider provider;
    return provider;
}

} // namespace

UIImage::UIImage() : identifier_(nextIdentifier()) {}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(std::string_view devicePath) {
    const auto hostPath = foundation::DeviceRoot::resolve(devicePath);
    return hostPath ? imageWithContentsOfHostFile(*hostPath) : nullptr;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfHostFile(const std::filesystem::path& path) {
    auto bytes = foundation::FileSystem::read(path, maxFileBytes);
    if (!bytes) {
        return nullptr;
    }
    foundation::Data data{std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
    return imageWithData(data, scaleOfFileName(path));
}

std::shared_ptr<UIImage> UIImage::imageWithData(const foundation::Data& data, double scale) {
    int width = 0;
    int height = 0;
    std::string mimeType = mimeTypeOf(data.bytes);
    // The cheap checks come before the decoding, and a scale of zero or less is refused because
    // the size is divided by it.
    if (mimeType.empty() || scale <= 0 || !decodes(data.bytes, width, height)) {
        return nullptr;
    }
    auto image = std::make_shared<UIImage>();
    // Converts pixels to points: 120 pixels at scale 3 are 40 points.
    image->size_ = {width / scale, height / scale};
    image->scale_ = scale;
    image->mimeType_ = std::move(mimeType);
    image->encodedData_ = data.bytes;
    return image;
}

// Only the size and scale are set. The MIME type and encoded data stay empty, so there are no
// picture bytes to serve.
std::shared_ptr<UIImage> UIImage::transparentImageWithSize(CGSize size, double scale) {
    auto image = std::make_shared<UIImage>();
    image->size_ = size;
    image->scale_ = scale > 0 ? scale : 1.0;
    return image;
}

std::shared_ptr<UIImage> UIImage::applicationIconImageForBundleIdentifier(const std::string& bundleIdentifier,
                                                                          int format, double scale) {
    // An identifier the provider does not know gets the generic icon, as on the device.
    if (const auto& provider = iconProvider()) {
        // The provider receives the scale as given; only the generic icon replaces a scale of zero
        // or less with 1.
        if (auto icon = provider(bundleIdentifier, format, scale))
            return icon;
    }
    return genericIcon(pointsOfIconFormat(format), scale > 0 ? scale : 1.0);
}

double UIImage::pointsOfIconFormat(int format) {
    switch (format) {
    case 0:
        return 29;
    case 1:
        return 40;
    default:
        return 60;
    }
}

std::shared_ptr<UIImage> UIImage::applicationIconWithWidth(const UIImage& image, double width) {
    const auto& bytes = image.encodedData();
    int pixelWidth = 0;
    int pixelHeight = 0;
    int channels = 0;
    // An image without bytes or a width of zero or less skips decoding and ends in null, which
    // also protects the division by width below. The final 4 asks for RGBA whatever the source
    // holds, so a JPEG gains the alpha channel the cut needs.
    unsigned char* decoded = bytes.empty() || width <= 0
                                 ? nullptr
                                 : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                         &pixelWidth, &pixelHeight, &channels, 4);
    if (decoded == nullptr) {
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(decoded, decoded + static_cast<std::size_t>(pixelWidth) * pixelHeight * 4);
    stbi_image_free(decoded);
    for (int y = 0; y < pixelHeight; ++y) {
        for (int x = 0; x < pixelWidth; ++x) {
            if (!insideIconShape(x, y, pixelWidth, pixelHeight)) {
                // Only alpha is cleared; the colour values under the cut remain.
                rgba[(static_cast<std::size_t>(y) * pixelWidth + x) * 4 + 3] = 0;
            }
        }
    }
    // The result is a new PNG image with its own identifier, and the source is untouched. A
    // picture of 180 by 90 pixels at width 60 gets scale 3 and so measures 60 by 30 points.
    return imageWithData(foundation::Data{encodePng(pixelWidth, pixelHeight, rgba)}, pixelWidth / width);
}

void UIImage::setApplicationIconProvider(ApplicationIconProvider provider) {
    iconProvider() = std::move(provider);
}
