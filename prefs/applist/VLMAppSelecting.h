#pragma once

// What the app picker asks of the screen that opened it: that screen receives the
// bundle identifier of the application the user picked, once per pick.

#include <string>

class VLMAppSelecting {
public:
    virtual ~VLMAppSelecting() = default;

    virtual void selectApp(const std::string& identifier) = 0;
};
