#pragma once

// The app-list responder that the substrate loader injects into SpringBoard. It answers
// each request "lan.kavor.velmo.getapps" on the distributed notification centre by
// broadcasting "lan.kavor.velmo.setapps" with the installed applications (bundle
// identifier to display name) as user info. Loaded into any other process it stays
// silent.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

// The load-time initialiser: builds excludedIdentifiers and observes the request for
// the process's life.
void registerAppListResponder();

// The request's callback; it uses nothing of what it is given.
void handleAppListRequest(void* observer, const std::string& name, const std::optional<std::string>& object,
                          const foundation::Dictionary& userInfo);

// The system services and remote view services never reported, SpringBoard among
// them, in their stored order. Compared exactly, letter case included.
const std::vector<std::string>& excludedIdentifiers();
