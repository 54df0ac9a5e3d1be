#pragma once

// One post as it travels between processes: a Darwin notification, a distributed
// notification or a message to a named messaging centre. User info travels as a
// binary property list.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace notify {

struct Envelope {
    enum class Kind { Darwin, Distributed, Message };

    // Larger user info is dropped, on sending and on arrival.
    static constexpr std::size_t maxUserInfoBytes = 16 * 1024 * 1024;

    Kind kind = Kind::Darwin;
    std::string name;
    std::optional<std::string> object; // distributed notifications only
    std::string center;                // messages only: the messaging centre's name
    std::string userInfo;              // binary property list; empty when there is none
    bool deliverImmediately = false;   // distributed notifications only

    static Envelope darwin(std::string name);
    static Envelope distributed(std::string name, std::optional<std::string> object,
                                const std::optional<foundation::Dictionary>& userInfo,
                                bool deliverImmediately);
    static Envelope message(std::string center, std::string name,
                            const std::optional<foundation::Dictionary>& userInfo);

    // No user info, or an empty one, travels as no bytes at all.
    static std::string encodeUserInfo(const std::optional<foundation::Dictionary>& userInfo);
    // The user info as a dictionary (empty when there is none); nullopt when the bytes
    // are over the cap, not a binary property list, or not a dictionary.
    std::optional<foundation::Dictionary> decodedUserInfo() const;
    // The same for user info bytes that lie elsewhere (in a message that arrived).
    static std::optional<foundation::Dictionary> decodeUserInfo(std::string_view bytes);
};

} // namespace notify
