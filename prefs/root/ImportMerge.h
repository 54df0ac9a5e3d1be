#pragma once

// Taking imported filter rules over into the main preference file. The imported
// dictionary has the main file's shape; only its "Enabled" and "Disabled" lists are
// read, and a rule is matched by its "sectionID" with exact string equality. Imported
// values of the wrong type (a list that is not an array, a rule that is not a
// dictionary, a "sectionID" that is not a string, "items" that are not an array) are
// skipped.
//
// Collected rules are processed one by one against the main file's lists as they
// change, so a later rule sees what an earlier one did:
// - Overwrite replaces every matching rule of both lists where it stands;
// - Append adds the collected rule's condition items after those of every matching rule,
//   keeping everything else of that rule.
// A rule that matches nothing is appended to "Enabled", whichever list it came from.
// Rules are found through an index by "sectionID", so a merge takes time in proportion
// to the lists and what it adds, never to their product.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

class ImportMerge {
public:
    enum class Type { Overwrite, Append };

    // The "sectionID" of every imported rule, "Enabled" before "Disabled", in list order;
    // an application with several rules stands there several times.
    static std::vector<std::string> sectionIDs(const foundation::Dictionary& imported);

    // A deep copy of each imported rule of the selected applications: in selection
    // order, then "Enabled" before "Disabled", then list order. An identifier selected
    // twice collects its rules twice. Every copy has containers of its own, so no list
    // is ever appended to itself.
    static std::vector<foundation::Dictionary> collectRules(const foundation::Dictionary& imported,
                                                            const std::vector<std::string>& selection);

    // Merges the collected rules into the document's lists; a list that is missing or not
    // an array is made an empty one first, so no collected rule is lost.
    static void merge(foundation::Dictionary& document, const std::vector<foundation::Dictionary>& collected,
                      Type type);

    // Merges the selected applications' rules into the main preference file and writes
    // it whole. A missing file starts empty. A file that exists but cannot be read is
    // left untouched and gives an error, as does a failed write (the file then keeps its
    // old contents). The imported dictionary itself is never changed.
    static foundation::Result<void> mergeIntoMainFile(const foundation::Dictionary& imported,
                                                      const std::vector<std::string>& selection, Type type);
};
