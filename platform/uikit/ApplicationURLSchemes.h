#pragma once

// The URL schemes the device's applications open, as their bundles declare them
// (CFBundleURLTypes, each with CFBundleURLSchemes), so that canOpenURL answers for the
// device: "twitter://" only where an app that opens it is installed.

#include <set>
#include <string>

class ApplicationURLSchemes {
public:
    // The schemes of the app bundles in "/Applications" and in the containers of
    // "/var/containers/Bundle/Application", lower-cased. A bundle or an entry that does
    // not fit is skipped.
    static std::set<std::string> scanDevice();
    // Gives UIApplication "http", "https" and the schemes found on the device.
    static void installIntoSharedApplication();
};
