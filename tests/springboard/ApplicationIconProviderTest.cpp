// Application icons from the app bundles of the device root, for UIImage's lookup.

#include "platform/springboard/ApplicationIconProvider.h"

#include "platform/springboard/SBApplicationController.h"
#include "platform/uikit/UIImage.h"
#include "tests/springboard/DeviceRootFixture.h"

#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;
using springboard::ApplicationIconProvider;

namespace {

// A 2×2 PNG picture.
const std::string
    png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
        "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
        "\xf8\xcf\xc0\xf0\x1f\x84\x41\x08\x0c\x01\x45\xcc\x07\xf9\xca\x27\x19\xcf\x00\x00\x00\x00"
        "\x49\x45\x4e\x44\xae\x42\x60\x82",
        74);

// Each icon written here has the same picture bytes, so tests tell icons apart by their path or by
// the identity of the image object, not by content.
class ApplicationIconLookup : public DeviceRootFixture {
protected:
    void installAppWithIcon(const std::string& bundlePath, const std::string& identifier,
                            const std::string& iconName) const {
        installApp(bundlePath,
                   Dictionary{{"CFBundleIdentifier", identifier}, {"CFBundleIconFile", iconName}});
        writeFile(bundlePath + "/" + iconName, png);
    }
};

TEST_F(ApplicationIconLookup, FindsEachBundlesIconAndTheLaterOfTwinsWins) {
    installAppWithIcon("/Applications/Mail.app", "com.example.mail", "Icon@2x.png");
    installAppWithIcon("/Applications/Twin1.app", "com.example.twin", "first.png");
    installAppWithIcon("/Applications/Twin2.app", "com.example.twin", "second.png");
    installApp("/Applications/Plain.app", Dictionary{{"CFBundleIdentifier", "com.example.plain"}});
    // The provider is handed the list as it stands at this moment, so the apps have to be
    // installed before this line.
    ApplicationIconProvider provider(SBApplicationController::applicationsInDeviceRoot());

    EXPECT_EQ(provider.iconPathForBundleIdentifier("com.example.mail"), "/Applications/Mail.app/Icon@2x.png");
    // The list is sorted by path, so Twin2.app comes after Twin1.app and its icon replaces the
    // earlier one under the shared identifier.
    EXPECT_EQ(provider.iconPathForBundleIdentifier("com.example.twin"), "/Applications/Twin2.app/second.png");
    // An installed app without an icon and an identifier nobody has give the same result, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(provider.iconPathForBundleIdentifier("com.example.plain"), std::nullopt);
    EXPECT_EQ(provider.iconPathForBundleIdentifier("com.example.unknown"), std::nullopt);

    std::shared_ptr<UIImage> icon = provider.iconForBundleIdentifier("com.example.mail", 2);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->mimeType(), "image/png");
    // Compares pointers, so a second lookup with the same identifier and format must return the
    // very same object, not an equal copy.
    EXPECT_EQ(provider.iconForBundleIdentifier("com.example.mail", 2), icon) << "one image per icon";
    EXPECT_EQ(provider.iconForBundleIdentifier("com.example.plain", 0), nullptr);
}

TEST_F(ApplicationIconLookup, InstalledIntoUIImagesLookup) {
    installAppWithIcon("/Applications/Mail.app", "com.example.mail", "AppIcon60x60.png");
    ApplicationIconProvider::install();
    std::shared_ptr<UIImage> icon =
        UIImage::applicationIconImageForBundleIdentifier("com.example.mail", 0, 2.0);
    ASSERT_NE(icon, nullptr);
    // Format 0 means 29 points, whatever the 60x60 in the file name or the 2 pixels of the picture
    // say.
    EXPECT_EQ(icon->size(), CGSize({29, 29}));
    // The provider is a process-wide setting of UIImage, so it is cleared here to keep later tests
    // from looking icons up through this one.
    UIImage::setApplicationIconProvider(nullptr);
}

// Whatever the file's pixels, an icon is as wide as its format: 29 points in lists.
TEST_F(ApplicationIconLookup, AnIconIsAsWideAsItsFormat) {
    installAppWithIcon("/Applications/Mail.app", "com.example.mail", "AppIcon60x60@2x.png");
    ApplicationIconProvider provider(SBApplicationController::applicationsInDeviceRoot());
    constexpr double pixels = 2; // the test picture is 2 x 2
    // Each pair is a format and the width in points expected for it. Formats 2 and 7 share 60
    // points.
    for (const auto& [format, points] :
         std::vector<std::pair<int, double>>{{0, 29}, {1, 40}, {2, 60}, {7, 60}}) {
        auto icon = provider.iconForBundleIdentifier("com.example.mail", format);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), CGSize({points, points})) << format;
        // The scale follows from the pixels and the points, not from the @2x in the file name: 2 /
        // 29 is about 0.069 for format 0, and 2 / 60 about 0.033 for format 2.
        EXPECT_DOUBLE_EQ(icon->scale(), pixels / points) << "the file's pixels, drawn smaller";
    }
    // With no provider set, UIImage still returns an image for the installed app, and format 0
    // fixes its size at 29 points even though scale 3 is asked for.
    UIImage::setApplicationIconProvider(nullptr);
    EXPECT_EQ(UIImage::applicationIconImageForBundleIdentifier("com.example.mail", 0, 3)->size(),
              CGSize({29, 29}))
        << "the generic icon too";
}

} // namespace
