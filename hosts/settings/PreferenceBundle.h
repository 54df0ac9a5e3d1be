#pragma once

// Loads a preference bundle as the Settings app does: the module named by the bundle's
// Info.plist "CFBundleExecutable" (else the bundle's name) is loaded from the bundle
// folder in the device root, which registers its classes, and the class named by
// "NSPrincipalClass" is created by name as the bundle's first pane.

#include "platform/foundation/Result.h"

#include <memory>
#include <string_view>

class UIViewController;

namespace foundation {
class TrustedCode;
}

class PreferenceBundle {
public:
    // bundlePath is a device path ("/Library/PreferenceBundles/VelmoPrefs.bundle").
    // A module stays loaded for the process's life, as its classes stay registered. A
    // module that trusted does not allow is refused, never loaded.
    static foundation::Result<std::shared_ptr<UIViewController>>
    loadPrincipalController(std::string_view bundlePath, const foundation::TrustedCode& trusted);
    // Whether the bundle has code: a module named by its Info.plist, or after the bundle.
    static bool hasModule(std::string_view bundlePath);
    // The pane of a bundle without code: its "Root.plist", else the "<entryName>.plist"
    // that its Settings entry is named after (the entry and its rows in one file).
    static foundation::Result<std::shared_ptr<UIViewController>> plainPane(std::string_view bundlePath,
                                                                           const std::string& entryName);
};
