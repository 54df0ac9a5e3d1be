#pragma once

// The sandbox bridge: lets messages sent from center leave the sending process.

#include "platform/notify/CPDistributedMessagingCenter.h"

#include <memory>

namespace notify {

// A null centre is ignored.
void rocketbootstrap_distributedmessagingcenter_apply(
    const std::shared_ptr<CPDistributedMessagingCenter>& center);

} // namespace notify
