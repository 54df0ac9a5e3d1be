/*
 * Derives each app's identifier and name from its index alone, so the list built in memory and the
 * bundles written to disk agree without shared state. Installing creates the layout first, then
 * one bundle per index, and stops at the first failure, leaving the bundles already written in
 * place.
 */
#include "bench/support/GeneratedDevice.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/XmlPropertyListWriter.h"

#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr std::array<std::string_view, 10> nameStems{"微信",  "Mail",     "淘宝",    "App",    "支付宝",
                                                     "Notes", "哔哩哔哩", "Weather", "QQ音乐", "Calendar"};

// The stems repeat every ten apps and the number keeps the names distinct: index 12 takes stem 2
// and becomes "淘宝 12".
std::string nameOf(std::size_t index) {
    return std::string(nameStems[index % nameStems.size()]) + " " + std::to_string(index);
}

bool writeInfoPlist(const std::filesystem::path& bundle, const std::string& identifier,
                    const std::string& name) {
    auto xml = foundation::XmlPropertyListWriter::write(
        foundation::Dictionary{{"CFBundleIdentifier", identifier}, {"CFBundleDisplayName", name}});
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    std::ofstream file(bundle / "Info.plist", std::ios::binary);
    // xml is tested first because it may only be dereferenced when the writer succeeded. The
    // stream test also covers a file that did not open.
    return xml && (file << *xml) && !error;
}

} // namespace

std::string GeneratedDevice::identifierOf(std::size_t index) {
    return "com.example.generated.app" + std::to_string(index);
}

foundation::Dictionary GeneratedDevice::appList(std::size_t count) {
    foundation::Dictionary list;
    for (std::size_t index = 0; index < count; ++index)
        list.set(GeneratedDevice::identifierOf(index), nameOf(index));
    return list;
}

bool GeneratedDevice::installApps(const std::filesystem::path& folder, std::size_t count) {
    if (!foundation::DeviceRoot::createLayout(folder))
        return false;
    for (std::size_t index = 0; index < count; ++index) {
        auto bundle = folder / "Applications" / ("Generated" + std::to_string(index) + ".app");
        if (!writeInfoPlist(bundle, GeneratedDevice::identifierOf(index), nameOf(index)))
            return false;
    }
    return true;
}
