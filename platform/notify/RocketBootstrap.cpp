/*
 * Marks a messaging centre as bridged by setting its flag; nothing is sent here.
 */
#include "platform/notify/RocketBootstrap.h"

namespace notify {

void rocketbootstrap_distributedmessagingcenter_apply(
    const std::shared_ptr<CPDistributedMessagingCenter>& center) {
    if (center)
        center->bridged_ = true;
}

} // namespace notify
