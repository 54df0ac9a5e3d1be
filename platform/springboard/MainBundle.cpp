/*
 * Holds one optional identifier for the whole process behind a mutex. Setting it again replaces
 * it, and reading returns a copy made under the lock, so no caller keeps a reference into the
 * shared state.
 */
#include "platform/springboard/MainBundle.h"

#include "platform/foundation/MutexLocker.h"

namespace springboard {

namespace {

struct StoredIdentifier {
    foundation::Mutex mutex;
    std::optional<std::string> identifier VELMO_GUARDED_BY(mutex);
};

StoredIdentifier& storedIdentifier() {
    // Built at the first call, so it is ready even during static initialisation.
    static StoredIdentifier stored;
    return stored;
}

} // namespace

void MainBundle::setIdentifier(std::string identifier) {
    StoredIdentifier& stored = storedIdentifier();
    foundation::MutexLocker lock(stored.mutex);
    stored.identifier = std::move(identifier);
}

std::optional<std::string> MainBundle::identifier() {
    StoredIdentifier& stored = storedIdentifier();
    foundation::MutexLocker lock(stored.mutex);
    return stored.identifier;
}

} // namespace springboard
