#pragma once

// A receiver that keeps every list it is given, as a screen stores its latest one.

#include "prefs/applist/AppListReceiver.h"

#include <vector>

class RecordingReceiver : public AppListReceiver {
public:
    void recieveAppList(const foundation::Dictionary& appList) override { lists.push_back(appList); }

    std::vector<foundation::Dictionary> lists;
};
