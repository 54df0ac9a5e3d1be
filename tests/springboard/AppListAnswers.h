/*
 * Registers itself as an observer on construction and keeps the user info of each answer in order
 * of arrival, so a test can look at them afterwards.
 */
#pragma once

// Collects the app-list answers ("lan.kavor.velmo.setapps") that reach this process.

#include "platform/foundation/Value.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationObservation.h"

#include <optional>
#include <string>
#include <vector>

class AppListAnswers {
public:
    static constexpr const char* requestName = "lan.kavor.velmo.getapps";
    static constexpr const char* answerName = "lan.kavor.velmo.setapps";

    AppListAnswers() {
        notify::DistributedNotificationCenter::defaultCenter().addObserver(this, &AppListAnswers::heard,
                                                                           answerName);
    }

    const std::vector<foundation::Dictionary>& answers() const { return answers_; }

private:
    static void heard(void* observer, const std::string&, const std::optional<std::string>&,
                      const foundation::Dictionary& userInfo) {
        // The observer is the address given to addObserver, so the object must not move while it
        // is registered.
        static_cast<AppListAnswers*>(observer)->answers_.push_back(userInfo);
    }

    std::vector<foundation::Dictionary> answers_;
    // Destroyed before answers_, being declared after it.
    notify::NotificationObservation observation_{this};
};
