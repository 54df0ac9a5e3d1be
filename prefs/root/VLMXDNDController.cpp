/*
 * Registers the pane's class by name at load; the pane's behaviour is inherited.
 */
#include "prefs/root/VLMXDNDController.h"

#include "platform/runtime/ClassRegistration.h"

namespace {
const runtime::ClassRegistration<VLMXDNDController> registration{"VLMXDNDController",
                                                                 "VLMSPSettingsController"};
}
