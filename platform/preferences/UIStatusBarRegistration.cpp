// The status bar's class, registered by name so that screens can ask the runtime whether
// it answers "setForegroundColor:" before they colour it, as they must on a system
// where only some releases let them. Here it always does; the colour itself is set on
// UIApplication::statusBar(), since actions by name carry no arguments.

#include "platform/runtime/Runtime.h"

namespace {

const bool registered = runtime::Runtime::registerClass(runtime::Class(
    "UIStatusBar", "UIView", nullptr, {{"setForegroundColor", [](runtime::Object&, runtime::Object*) {}}}));

} // namespace
