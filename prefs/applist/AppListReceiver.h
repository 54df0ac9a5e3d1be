#pragma once

// The requesting side of the app-list exchange, shared by the four screens that show
// applications by name. A screen that derives from AppListReceiver calls
// becomeAppListReceiver(itself) when it is created; SpringBoard's answer then reaches
// recieveAppList() of the receiver created last, visible or not, through the main run
// loop.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

class AppListReceiver {
public:
    virtual ~AppListReceiver() = default;

    // An answer of at least two entries, bundle identifier to display name. The
    // receiver stores it only when it has more than one entry, and must stay correct
    // when the same list arrives again.
    // NOTE: "recieve" as the selector is spelt: every screen that takes the list answers to it.
    virtual void recieveAppList(const foundation::Dictionary& appList) = 0;

    // Posts the request "lan.kavor.velmo.getapps"; never waits for the answer.
    void getAppList();
};

// The current receiver: the one created last. Empty at start and after
// endAppListReceiving().
extern std::shared_ptr<AppListReceiver> controller;

// The answer's callback: fewer than two entries are treated as no answer; otherwise the
// list goes to controller's recieveAppList().
void handleAppListResponse(void* observer, const std::string& name, const std::optional<std::string>& object,
                           const foundation::Dictionary& userInfo);

// The three steps of a receiver's creation: observes the answer "lan.kavor.velmo.setapps"
// for the process's life (with no observer token, so the registrations of every screen
// collapse into one), makes receiver (not null) the current one, and sends the request.
void becomeAppListReceiver(std::shared_ptr<AppListReceiver> receiver);

// Lets go of the current receiver; the host calls it before the platform goes away.
void endAppListReceiving();
