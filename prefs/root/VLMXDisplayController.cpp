/*
 * Registers the pane's class at load under its name, with no actions of its own.
 */
#include "prefs/root/VLMXDisplayController.h"

#include "platform/runtime/ClassRegistration.h"

namespace {
const runtime::ClassRegistration<VLMXDisplayController> registration{"VLMXDisplayController",
                                                                     "VLMSPSettingsController"};
}
