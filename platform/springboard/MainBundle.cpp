#include "platform/springboard/MainBundle.h"

#include <mutex>

namespace springboard {

namespace {

std::mutex& identifierMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& storedIdentifier() {
    static std::optional<std::string> identifier;
    return identifier;
}

} // namespace

void MainBundle::setIdentifier(std::string identifier) {
    std::lock_guard lock(identifierMutex());
    storedIdentifier() = std::move(identifier);
}

std::optional<std::string> MainBundle::identifier() {
    std::lock_guard lock(identifierMutex());
    return storedIdentifier();
}

} // namespace springboard
