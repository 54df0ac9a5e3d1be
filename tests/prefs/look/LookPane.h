#pragma once

// A themed pane on a specifier file of the test's own (theme keys and rows), shown in
// the Settings app on a fresh device with the built bundle installed.

#include "platform/foundation/PropertyListFile.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/prefs/TestPane.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const UIColor& color, std::ostream* out) {
    *out << "rgba(" << color.red() << ", " << color.green() << ", " << color.blue() << ", " << color.alpha()
         << ")";
}

namespace prefs::testsupport {

class LookPaneFixture : public TestPaneFixture {
public:
    // Writes the pane's specifier file and shows the pane.
    void openFile(const foundation::Dictionary& file) {
        ASSERT_TRUE(foundation::PropertyListFile::writeHost(bundle.path() / "Pane.plist", file).ok());
        pane = std::make_shared<TestPane>(bundle.path(), "Pane");
        app.makeKeyAndVisible();
        app.showPane(pane);
        pane->table()->layoutIfNeeded();
    }

    // The Settings app's bar, which the pane colours.
    UINavigationBar& bar() const { return *app.navigationController()->navigationBar(); }
    void setAppearance(UIUserInterfaceStyle style) {
        app.window()->setTraitCollection(UITraitCollection(style));
    }
};

} // namespace prefs::testsupport
