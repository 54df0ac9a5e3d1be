/*
 * Builds numbered generations of several preference files, saves them through the preference code
 * and recognises them when read back. The small builders make the lists and rules; save and
 * expectedContents both draw on them, so what is written and what is accepted stay in step.
 * Reading goes the other way: storedGeneration takes a number out of the contents, and
 * generationIn rebuilds that generation in full and compares. Two kinds merge into the file
 * already there, so their result depends on earlier saves, and AppendMerge needs its generations
 * saved from 0 without a gap.
 */
#include "tests/proof/ProofFile.h"

#include "prefs/dnd/KeywordFile.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/framework/PreferenceDomain.h"
#include "prefs/replace/ReplacementFile.h"
#include "prefs/root/ImportMerge.h"

#include <charconv>

using foundation::Array;
using foundation::Dictionary;

namespace proof {

namespace {

// The store's domain: the one the pane's rows write through their "defaults".
constexpr const char* domainName = "lan.kavor.velmo.prefs";
constexpr const char* proofKey = "proof";
constexpr const char* generationKey = "generation";
// Enough strings that a file spans several kilobytes, so a torn write would show.
constexpr int itemsPerGeneration = 64;

std::string itemText(std::int64_t generation, int index) {
    return "generation " + std::to_string(generation) + " item " + std::to_string(index) +
           " of a list long enough to fill several kilobytes";
}

Array items(std::int64_t generation) {
    Array list;
    for (int index = 0; index < itemsPerGeneration; ++index)
        list.append(itemText(generation, index));
    return list;
}

Dictionary payload(std::int64_t generation) {
    return {{generationKey, generation}, {"items", items(generation)}};
}

// newRule picks the form of rule, from the filter store or the replacement file. 64 / 8 gives
// eight rules; generation 5 names them com.example.g5.app0 to com.example.g5.app7, so generations
// do not share identifiers.
Array rules(std::int64_t generation, Dictionary (*newRule)(const std::string&)) {
    Array list;
    for (int index = 0; index < itemsPerGeneration / 8; ++index)
        list.append(newRule("com.example.g" + std::to_string(generation) + ".app" + std::to_string(index)));
    return list;
}

// Imported rules that replace the same applications' rules on every merge, each carrying
// its generation (and no more, so the file stays as small as the others).
Array importedRules(std::int64_t generation) {
    // The loop gives the rules the fixed identifiers com.example.app0 to com.example.app7 in each
    // generation. It changes rule and returns list, so it relies on the dictionary taken from the
    // list sharing its contents with the list's element.
    Array list = rules(generation, FilterRuleStore::newRule);
    for (int index = 0; index < static_cast<int>(list.size()); ++index) {
        Dictionary rule = *list.at(index).asDictionary();
        rule.set("sectionID", "com.example.app" + std::to_string(index));
        rule.set(proofKey, Dictionary{{generationKey, generation}});
    }
    return list;
}

// The application whose one rule every Append merge extends by one condition item.
constexpr const char* appendedApplication = "com.example.appended";

// The rule after the Append merges of generations 0 to `generation`: the first merge
// adds the rule, each later one its item. The items are short texts, since the file
// grows with every generation.
Dictionary appendedRule(std::int64_t generation) {
    Dictionary rule = FilterRuleStore::newRule(appendedApplication);
    // Appending to items must also change rule, which is what gets returned. Generation 2 adds
    // "0", "1" and "2"; storedGeneration takes the size less one, so a new rule has to start
    // without items.
    Array items = *FilterRuleStore::items(rule);
    for (std::int64_t each = 0; each <= generation; ++each)
        items.append(std::to_string(each));
    return rule;
}

Dictionary importedForAppend(std::int64_t generation) {
    Dictionary rule = FilterRuleStore::newRule(appendedApplication);
    FilterRuleStore::items(rule)->append(std::to_string(generation));
    return {{FilterRuleStore::enabledKey, Array{rule}}};
}

std::vector<std::string> importedApplications() {
    std::vector<std::string> identifiers;
    // Generation 0 can stand for the others here, as importedRules gives the same identifiers each
    // time.
    for (const foundation::Value& rule : importedRules(0))
        identifiers.push_back(*rule.asDictionary()->string("sectionID"));
    return identifiers;
}

// The keyword file holds only its list, so the generation is its first keyword.
Array keywords(std::int64_t generation) {
    Array list = items(generation);
    list.insert(0, std::to_string(generation));
    return list;
}

std::optional<std::int64_t> numberIn(const std::string& text) {
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be one number: "12" gives 12, while "12x" stops before the end, and ""
    // or a number too large for 64 bits sets an error, so these give none.
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

std::optional<std::int64_t> storedGeneration(const Dictionary& contents, ProofFile::Kind kind) {
    if (kind == ProofFile::Kind::Keywords) {
        std::optional<Array> list = contents.array(keywordfile::keywordsKey);
        const std::string* first = list && !list->empty() ? list->at(0).asString() : nullptr;
        return first ? numberIn(*first) : std::nullopt;
    }
    if (kind == ProofFile::Kind::ImportMerge) {
        std::optional<Array> enabled = contents.array(FilterRuleStore::enabledKey);
        std::optional<Dictionary> first =
            enabled && !enabled->empty() ? enabled->at(0).asDictionary() : std::nullopt;
        // The first imported rule holds its generation under proofKey just as a Domain file does,
        // so the Domain path can read it. The other seven rules are compared in generationIn.
        return first ? storedGeneration(*first, ProofFile::Kind::Domain) : std::nullopt;
    }
    if (kind == ProofFile::Kind::AppendMerge) {
        std::optional<Array> enabled = contents.array(FilterRuleStore::enabledKey);
        std::optional<Dictionary> first =
            enabled && !enabled->empty() ? enabled->at(0).asDictionary() : std::nullopt;
        std::optional<Array> items = first ? FilterRuleStore::items(*first) : std::nullopt;
        // Three items mean that generations 0 to 2 were merged, so the answer is 2. An empty list
        // stands for no generation.
        return items && !items->empty() ? std::optional<std::int64_t>(items->size() - 1) : std::nullopt;
    }
    std::optional<Dictionary> stored = contents.dictionary(proofKey);
    const foundation::Value* generation = stored ? stored->find(generationKey) : nullptr;
    return generation ? generation->asInteger() : std::nullopt;
}

} // namespace

const std::vector<ProofFile::Kind>& ProofFile::allKinds() {
    static const std::vector<Kind> kinds = {Kind::Domain,           Kind::FilterRules, Kind::Replacements,
                                            Kind::Keywords,         Kind::ImportMerge, Kind::AppendMerge,
                                            Kind::BinaryFilterRules};
    return kinds;
}

std::optional<ProofFile::Kind> ProofFile::kindNamed(std::string_view name) {
    for (Kind kind : allKinds()) {
        if (ProofFile(kind).name() == name)
            return kind;
    }
    return std::nullopt;
}

// An AppendMerge file grows by one item a save, so the items written add up: 1 + 2 + ... + 400 is
// 80,200, where 1000 saves would write 500,500.
std::int64_t ProofFile::generations() const {
    // Each Append merge rewrites everything the earlier ones added.
    return kind_ == Kind::AppendMerge ? 400 : 1000;
}

std::string_view ProofFile::signature() const {
    return kind_ == Kind::BinaryFilterRules ? "bplist00" : "<?xml";
}

std::string ProofFile::name() const {
    switch (kind_) {
    case Kind::Domain:
        return "domain";
    case Kind::FilterRules:
        return "filter";
    case Kind::Replacements:
        return "replacements";
    case Kind::Keywords:
        return "keywords";
    case Kind::ImportMerge:
        return "import";
    case Kind::AppendMerge:
        return "append";
    case Kind::BinaryFilterRules:
        return "binary";
    }
    return {};
}

std::string ProofFile::devicePath() const {
    switch (kind_) {
    case Kind::Domain:
        return PreferenceDomain::named(domainName)->filePath();
    case Kind::FilterRules:
    case Kind::ImportMerge:
    case Kind::AppendMerge:
    case Kind::BinaryFilterRules:
        // These four kinds share one file. A merge builds on what it finds there, and generationIn
        // accepts only its own kind's contents, so a run must not start from another kind's file.
        return FilterRuleStore::mainFilePath;
    case Kind::Replacements:
        return replacementfile::path;
    case Kind::Keywords:
        return keywordfile::path;
    }
    return {};
}

void ProofFile::save(std::int64_t generation) const {
    switch (kind_) {
    // This sets one key of the domain, while expectedContents allows that key alone, so the domain
    // must hold nothing else for generationIn to accept it.
    case Kind::Domain:
        (void)PreferenceDomain::named(domainName)->setValue(proofKey, payload(generation));
        break;
    case Kind::FilterRules:
    case Kind::BinaryFilterRules:
        FilterRuleStore::save(expectedContents(generation));
        break;
    case Kind::Replacements:
        replacementfile::save(expectedContents(generation));
        break;
    case Kind::Keywords:
        keywordfile::store(keywords(generation));
        break;
    case Kind::ImportMerge:
        (void)ImportMerge::mergeIntoMainFile({{FilterRuleStore::enabledKey, importedRules(generation)}},
                                             importedApplications(), ImportMerge::Type::Overwrite);
        break;
    // Adds just this generation's item, so a skipped generation shows: after 0 and 2, two items
    // claim generation 1, whose items would be "0" and "1", and generationIn gives none.
    case Kind::AppendMerge:
        (void)ImportMerge::mergeIntoMainFile(importedForAppend(generation), {appendedApplication},
                                             ImportMerge::Type::Append);
        break;
    }
}

std::optional<std::int64_t> ProofFile::generationIn(const Dictionary& contents) const {
    std::optional<std::int64_t> generation = storedGeneration(contents, kind_);
    // The stored number is a claim until the whole contents match. A keyword list that starts with
    // "7" but holds the texts of generation 6 is compared with generation 7, differs and gives
    // none.
    if (!generation || !(contents == expectedContents(*generation)))
        return std::nullopt;
    return generation;
}

Dictionary ProofFile::expectedContents(std::int64_t generation) const {
    switch (kind_) {
    case Kind::Domain:
        return {{proofKey, payload(generation)}};
    case Kind::FilterRules:
        return {{FilterRuleStore::enabledKey, rules(generation, FilterRuleStore::newRule)},
                {FilterRuleStore::disabledKey, Array{}},
                {proofKey, payload(generation)}};
    case Kind::BinaryFilterRules: {
        // A keyword with a control character, as a main file that came in the binary
        // form may hold.
        Dictionary contents = ProofFile(Kind::FilterRules).expectedContents(generation);
        // The extra item is added through rule but returned in contents, so both have to share the
        // same storage or the item would be lost.
        Dictionary rule = *contents.array(FilterRuleStore::enabledKey)->at(0).asDictionary();
        Dictionary item = FilterRuleStore::newConditionItem();
        // Split into two literals because a hex escape takes in every hex digit that follows:
        // "\x01b" would be the single character 0x1B instead of 0x01 and then b.
        item.set("keyword", "a\x01"
                            "b");
        FilterRuleStore::items(rule)->append(item);
        return contents;
    }
    case Kind::Replacements:
        return {{replacementfile::rulesKey, rules(generation, replacementfile::newRule)},
                {proofKey, payload(generation)}};
    case Kind::Keywords:
        return {{keywordfile::keywordsKey, keywords(generation)}};
    case Kind::ImportMerge:
        // The import carries no disabled list, yet the merged file is expected to hold an empty
        // one.
        return {{FilterRuleStore::enabledKey, importedRules(generation)},
                {FilterRuleStore::disabledKey, Array{}}};
    case Kind::AppendMerge:
        return {{FilterRuleStore::enabledKey, Array{appendedRule(generation)}},
                {FilterRuleStore::disabledKey, Array{}}};
    }
    return {};
}

} // namespace proof
