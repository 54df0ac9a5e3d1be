/*
 * Prepares the device in a fixed order: the layout is created and its root made current before the
 * two device paths are resolved, so both copies land in this object's folder. A missing bundle or
 * entry file throws out of the constructor.
 */
#include "bench/support/BenchDevice.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/notify/NotificationTransport.h"

namespace bench {

namespace fs = std::filesystem;

BenchDevice::BenchDevice(const fs::path& bundle, const fs::path& entry) {
    (void)foundation::DeviceRoot::createLayout(root());
    foundation::DeviceRoot::setCurrent(root());
    notify::NotificationTransport::useInProcess();
    fs::copy(bundle, *foundation::DeviceRoot::resolve("/Library/PreferenceBundles") / "VelmoPrefs.bundle",
             fs::copy_options::recursive);
    fs::path entries = *foundation::DeviceRoot::resolve("/Library/PreferenceLoader/Preferences");
    fs::create_directories(entries);
    fs::copy_file(entry, entries / "VelmoPrefs.plist");
}

BenchDevice::~BenchDevice() {
    // Selected again, so a transport chosen while the device lived does not outlast it.
    notify::NotificationTransport::useInProcess();
}

} // namespace bench
