/*
 * Hands out one device, created on first use and shared by every caller.
 */
#include "platform/uikit/UIDevice.h"

UIDevice& UIDevice::currentDevice() {
    static UIDevice device;
    return device;
}
