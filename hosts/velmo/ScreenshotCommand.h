#pragma once

// `velmo ctl screenshot FILE.png`: the page's rendering of the phone, as a person sees it,
// taken by headless Chromium through node and playwright-core (velmo-screenshot.mjs beside
// the programs).

#include "hosts/device/DeviceTicket.h"
#include "platform/foundation/Result.h"

#include <filesystem>

namespace launcher::screenshotcommand {

foundation::Result<void> take(const device::DeviceTicket& ticket, const std::filesystem::path& file);

} // namespace launcher::screenshotcommand
