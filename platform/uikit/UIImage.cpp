#include "platform/uikit/UIImage.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <stb_image.h>
#include <stb_image_write.h>

namespace {

// Larger files or pictures are refused rather than decoded.
constexpr std::size_t maxFileBytes = 32 * 1024 * 1024;
constexpr int maxPixelsPerSide = 8192;
constexpr double genericIconPoints = 60;

std::uint64_t nextIdentifier() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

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
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > maxPixelsPerSide || height > maxPixelsPerSide) {
        return false;
    }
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
std::shared_ptr<UIImage> genericIcon(double scale) {
    static std::map<double, std::shared_ptr<UIImage>> icons;
    auto& icon = icons[scale];
    if (!icon) {
        const int side = static_cast<int>(genericIconPoints * scale);
        const double radius = side * 0.225;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4, 0);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const double dx = std::max({radius - x, x - (side - 1 - radius), 0.0});
                const double dy = std::max({radius - y, y - (side - 1 - radius), 0.0});
                if (dx * dx + dy * dy > radius * radius) {
                    continue;
                }
                auto* pixel = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
                pixel[0] = pixel[1] = 200;
                pixel[2] = 205;
                pixel[3] = 255;
            }
        }
        foundation::Data data{encodePng(side, side, rgba)};
        icon = UIImage::imageWithData(data, scale);
    }
    return icon;
}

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
    if (mimeType.empty() || scale <= 0 || !decodes(data.bytes, width, height)) {
        return nullptr;
    }
    auto image = std::make_shared<UIImage>();
    image->size_ = {width / scale, height / scale};
    image->scale_ = scale;
    image->mimeType_ = std::move(mimeType);
    image->encodedData_ = data.bytes;
    return image;
}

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
        if (auto icon = provider(bundleIdentifier, format, scale))
            return icon;
    }
    return genericIcon(scale > 0 ? scale : 1.0);
}

void UIImage::setApplicationIconProvider(ApplicationIconProvider provider) {
    iconProvider() = std::move(provider);
}
