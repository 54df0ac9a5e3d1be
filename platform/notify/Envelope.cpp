/*
 * Builds the envelope for each kind of post and converts user info to and from its binary form.
 * The factories encode at once, so later changes to the caller's dictionary do not reach the
 * envelope.
 */
#include "platform/notify/Envelope.h"

#include "platform/foundation/PropertyList.h"

#include <utility>

namespace notify {

Envelope Envelope::darwin(std::string name) {
    // The kind is left at its default, Darwin.
    Envelope envelope;
    envelope.name = std::move(name);
    return envelope;
}

Envelope Envelope::distributed(std::string name, std::optional<std::string> object,
                               const std::optional<foundation::Dictionary>& userInfo,
                               bool deliverImmediately) {
    Envelope envelope;
    envelope.kind = Kind::Distributed;
    envelope.name = std::move(name);
    envelope.object = std::move(object);
    envelope.userInfo = encodeUserInfo(userInfo);
    envelope.deliverImmediately = deliverImmediately;
    return envelope;
}

Envelope Envelope::message(std::string center, std::string name,
                           const std::optional<foundation::Dictionary>& userInfo) {
    Envelope envelope;
    envelope.kind = Kind::Message;
    envelope.center = std::move(center);
    envelope.name = std::move(name);
    envelope.userInfo = encodeUserInfo(userInfo);
    return envelope;
}

std::string Envelope::encodeUserInfo(const std::optional<foundation::Dictionary>& userInfo) {
    // An absent and an empty user info both become zero bytes, so a receiver cannot tell them
    // apart and gets an empty dictionary for either.
    if (!userInfo || userInfo->empty())
        return {};
    return foundation::PropertyList::serializeBinary(*userInfo);
}

std::optional<foundation::Dictionary> Envelope::decodedUserInfo() const {
    return decodeUserInfo(userInfo);
}

std::optional<foundation::Dictionary> Envelope::decodeUserInfo(std::string_view bytes) {
    if (bytes.empty())
        return foundation::Dictionary{};
    // Checked before parsing, so oversized input costs no parse. Exactly 16 * 1024 * 1024 bytes
    // still pass.
    if (bytes.size() > maxUserInfoBytes)
        return std::nullopt;
    auto value = foundation::PropertyList::parseBinary(bytes);
    if (!value)
        return std::nullopt;
    return value->asDictionary();
}

} // namespace notify
