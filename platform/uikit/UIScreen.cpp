/*
 * Provides the one screen object, built on the first call and shared afterwards.
 */
#include "platform/uikit/UIScreen.h"

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}
