#pragma once

// The do-not-disturb keywords file, "lan.kavor.velmo.dndkeywords.plist": a dictionary
// whose "dndkeywords" list holds the keywords in the user's order. Every store reads the
// file first and replaces only that list, so the file's other keys survive. Nothing is
// posted after a write: the notification extension reads the file itself.

#include "contract/Names.h"
#include "platform/foundation/Value.h"

namespace keywordfile {

inline constexpr const char* path = contract::keywordsFile;
inline constexpr const char* keywordsKey = "dndkeywords";

// The stored keywords; empty when the file is missing or unreadable or has no list.
// Elements that are not strings stay in place.
foundation::Array load();
// Replaces the file's keyword list, atomically; a failed write is ignored. A stored
// list that was not a list is kept in the file's bytes beside it first.
void store(const foundation::Array& keywords);

} // namespace keywordfile
