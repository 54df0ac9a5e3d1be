#pragma once

// Stored lists of the wrong type: a store reads a list that is text or a number as an
// empty one, and its next save replaces it with a real list. Before such a save the file's
// bytes are kept beside it as "<name>.unreadable", so what another program stored there
// is not lost without a trace.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <initializer_list>
#include <string_view>

namespace wrongtypedlists {

// True when stored holds, under one of keys, a value that is no list and document
// holds something else there: saving document replaces it.
bool replaced(const foundation::Dictionary& stored, const foundation::Dictionary& document,
              std::initializer_list<std::string_view> keys);
// Keeps the file's bytes when saving document replaces such a value of the file as it
// is now. An error when they could not be kept: the save must not go ahead then.
foundation::Result<void> keepBeforeSaving(std::string_view devicePath, const foundation::Dictionary& document,
                                          std::initializer_list<std::string_view> keys);

} // namespace wrongtypedlists
