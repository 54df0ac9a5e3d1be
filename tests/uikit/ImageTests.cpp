/*
 * Makes PNG pictures in memory and checks how images are read from files and bytes, refused when
 * invalid, and turned into application icons. Pictures are written and decoded again with the stb
 * libraries, so the pixels are judged without the image class itself. The icon provider is global
 * state, and the test that sets one removes it before it ends.
 */
#include "platform/uikit/UIImage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <vector>

namespace {

// Every byte is 0x80, alpha included, so each pixel is half transparent. The icon test relies on
// this: a kept pixel has alpha 0x80, a cut one 0.
std::vector<std::uint8_t> pngOfSize(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0x80);
    std::vector<std::uint8_t> png;
    // stb takes a plain function pointer, so the lambda captures nothing and gets the vector
    // through the context. It appends, which is right however many pieces the data comes in.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

TEST(Image, FromAPngFileWithItsScale) {
    const auto folder = std::filesystem::temp_directory_path() / "velmo-uikit-image-test";
    std::filesystem::create_directories(folder);
    const auto path = folder / "NotificationButton@2x.png";
    const auto png = pngOfSize(40, 20);
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the image is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

    auto image = UIImage::imageWithContentsOfHostFile(path);
    ASSERT_NE(image, nullptr);
    // "@2x" in the file name gives the scale: 40 by 20 pixels at 2 are 20 by 10 points.
    EXPECT_EQ(image->size(), (CGSize{20, 10}));
    EXPECT_DOUBLE_EQ(image->scale(), 2);
    EXPECT_EQ(image->mimeType(), "image/png");
    // The file's own bytes are kept, not encoded anew.
    EXPECT_EQ(image->encodedData(), png);
    EXPECT_EQ(UIImage::imageWithContentsOfHostFile(folder / "missing.png"), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(Image, InvalidDataGivesNull) {
    auto png = pngOfSize(4, 4);
    // The cut PNG stops at 30 bytes. The signature takes 8 and the header chunk 25, so not even
    // the header is complete at 33.
    const std::vector<std::vector<std::uint8_t>> invalid = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<std::uint8_t>(png.begin(), png.begin() + 30), // a PNG cut short
        {'B', 'M', 0, 0, 0, 0},                                   // a picture type we do not serve
    };
    for (const auto& bytes : invalid) {
        EXPECT_EQ(UIImage::imageWithData(foundation::Data{bytes}), nullptr);
    }
    // The whole picture is accepted, so it is the cut that made the 30 bytes invalid.
    EXPECT_NE(UIImage::imageWithData(foundation::Data{png}), nullptr);
}

TEST(Image, IdentifiersAreUnique) {
    UIImage first;
    UIImage second;
    EXPECT_NE(first.identifier(), second.identifier());
    // A transparent image has a size but no encoded picture behind it, so callers must expect
    // empty data.
    auto transparent = UIImage::transparentImageWithSize({38, 38}, 3);
    EXPECT_EQ(transparent->size(), (CGSize{38, 38}));
    EXPECT_TRUE(transparent->encodedData().empty());
}

// The alpha of each pixel of a PNG picture, row by row.
std::vector<int> alphaOf(const std::vector<std::uint8_t>& png, int& width) {
    int height = 0;
    int channels = 0;
    // Asks for 4 channels whatever the file holds, so the alpha of pixel n is at n * 4 + 3. If
    // decoding fails the pointer is null, the loop is skipped and the result is empty.
    unsigned char* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    std::vector<int> alpha;
    for (int index = 0; pixels != nullptr && index < width * height; ++index)
        alpha.push_back(pixels[index * 4 + 3]);
    stbi_image_free(pixels);
    return alpha;
}

TEST(Image, AnApplicationIconIsCutToTheRoundedSquareAtItsWidth) {
    // 87 pixels at scale 3 are 29 points, the width asked for below, so the icon keeps its pixel
    // count and the positions checked are exact.
    auto file = UIImage::imageWithData(foundation::Data{pngOfSize(87, 87)}, 3);
    ASSERT_NE(file, nullptr);
    auto icon = UIImage::applicationIconWithWidth(*file, 29);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), CGSize({29, 29}));
    EXPECT_DOUBLE_EQ(icon->scale(), 3);
    int width = 0;
    const auto alpha = alphaOf(icon->encodedData(), width);
    ASSERT_EQ(width, 87);
    const auto at = [&](int x, int y) { return alpha[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_EQ(at(0, 0), 0) << "a corner is cut";
    EXPECT_EQ(at(86, 86), 0);
    EXPECT_EQ(at(43, 0), 0x80) << "the middle of an edge stays";
    EXPECT_EQ(at(43, 43), 0x80);
    // An image without encoded data has nothing to cut, so the result is null and not an empty
    // icon.
    EXPECT_EQ(UIImage::applicationIconWithWidth(UIImage(), 29), nullptr) << "an image without a picture";
}

TEST(Image, ApplicationIconsComeFromTheProviderElseAreGeneric) {
    // With no provider set the icon is a generic one, whose size follows the format: 60 points for
    // format 2, and 29 for format 0 further down.
    auto generic = UIImage::applicationIconImageForBundleIdentifier("com.example.mail", 2, 3);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->mimeType(), "image/png");
    EXPECT_EQ(generic->size(), (CGSize{60, 60}));

    auto own = std::make_shared<UIImage>();
    std::string asked;
    // The lambda refers to locals of this test, so it must not stay installed after the test ends.
    UIImage::setApplicationIconProvider([&](const std::string& identifier, int format, double scale) {
        asked = identifier + " " + std::to_string(format) + " " + std::to_string(static_cast<int>(scale));
        return own;
    });
    EXPECT_EQ(UIImage::applicationIconImageForBundleIdentifier("com.example.mail", 0, 3), own);
    EXPECT_EQ(asked, "com.example.mail 0 3");

    // A provider that knows no icon returns null. The caller still gets the generic icon, never
    // null.
    UIImage::setApplicationIconProvider(
        [](const std::string&, int, double) { return std::shared_ptr<UIImage>(); });
    auto unknown = UIImage::applicationIconImageForBundleIdentifier("com.example.unknown", 0, 3);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->size(), (CGSize{29, 29}));
    UIImage::setApplicationIconProvider({});
}

} // namespace
