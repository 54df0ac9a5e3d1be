#pragma once

// The page's preference domains viewer: every preference file of the device
// ("/var/mobile/Library/Preferences/<domain>.plist") as a tree with the type of every
// value, and edits as `defaults write` makes them: the file rewritten atomically, nothing
// posted. Requests (JSON):
//   {"action": "list"}
//     → {"domains": [{"domain", "status": "read"|"unreadable"}]}
//   {"action": "read", "domain"} → {"domain", "status", "value": TREE}
//   {"action": "set", "domain", "path": [KEY or INDEX...], "type", "value"}
//   {"action": "delete", "domain", "path": [...]}
// TREE: {"type": "dictionary", "entries": [{"key", ...TREE}]}, {"type": "array", "items":
// [TREE]}, or {"type": string|integer|real|boolean|date|data, "value"} (a date as ISO 8601
// text, data as base64). A set's "type" is one of these; an array or a dictionary is set
// empty, data is given as hexadecimal digits.

#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>

namespace domainstool {

// Main thread.
foundation::Result<nlohmann::json> handle(const nlohmann::json& request);

} // namespace domainstool
