/*
 * Holds the data of one settings row or group and links it to the pane that handles it. Cell types
 * are translated to and from their names through one table, and choices are kept as two lists
 * matched by position. A control's change travels from its cell through performSetterWithValue to
 * the target pane, which is held weakly so that a pane and its specifiers do not keep each other
 * alive.
 */
#include "platform/preferences/PSSpecifier.h"

#include "platform/preferences/PSListController.h"

#include <array>
#include <utility>

namespace {

// The size must equal the number of entries. With too few, the remaining pairs would be Group with
// an empty name, and cellTypeNamed would answer Group for an empty string.
constexpr std::array<std::pair<PSCellType, std::string_view>, 16> cellTypeNames{{
    {PSCellType::Group, "PSGroupCell"},
    {PSCellType::Link, "PSLinkCell"},
    {PSCellType::LinkList, "PSLinkListCell"},
    {PSCellType::ListItem, "PSListItemCell"},
    {PSCellType::TitleValue, "PSTitleValueCell"},
    {PSCellType::Slider, "PSSliderCell"},
    {PSCellType::Switch, "PSSwitchCell"},
    {PSCellType::StaticText, "PSStaticTextCell"},
    {PSCellType::EditText, "PSEditTextCell"},
    {PSCellType::Segment, "PSSegmentCell"},
    {PSCellType::GiantIcon, "PSGiantIconCell"},
    {PSCellType::Giant, "PSGiantCell"},
    {PSCellType::SecureEditText, "PSSecureEditTextCell"},
    {PSCellType::Button, "PSButtonCell"},
    {PSCellType::EditTextView, "PSEditTextViewCell"},
    {PSCellType::Spinner, "PSSpinnerCell"},
}};

} // namespace

std::optional<PSCellType> PSSpecifier::cellTypeNamed(std::string_view name) {
    for (const auto& [type, typeName] : cellTypeNames) {
        if (typeName == name) {
            return type;
        }
    }
    return std::nullopt;
}

// Gives an empty view for a number outside the table, for example one cast from an integer.
std::string_view PSSpecifier::nameOfCellType(PSCellType type) {
    for (const auto& [knownType, typeName] : cellTypeNames) {
        if (knownType == type) {
            return typeName;
        }
    }
    return {};
}

PSSpecifier::PSSpecifier(std::string name, PSCellType cellType, std::weak_ptr<runtime::Object> target)
    : name_(std::move(name)), cellType_(cellType), target_(std::move(target)) {}

// Text without a colon is kept whole, because find then returns npos and substr takes everything.
// With several parts, "set:for:" becomes "set".
void PSSpecifier::setButtonAction(std::string_view action) {
    // A selector is answered by its first part: "doStuffTapped:" is "doStuffTapped".
    buttonAction_ = std::string(action.substr(0, action.find(':')));
}

void PSSpecifier::setProperty(std::string key, foundation::Value value) {
    properties_.set(std::move(key), std::move(value));
}

void PSSpecifier::removePropertyForKey(std::string_view key) {
    properties_.remove(key);
}

std::optional<std::string> PSSpecifier::stringPropertyForKey(std::string_view key) const {
    return properties_.string(key);
}

bool PSSpecifier::boolPropertyForKey(std::string_view key) const {
    const foundation::Value* value = propertyForKey(key);
    return value != nullptr && value->boolValue();
}

// Replaces both lists together, since a position must mean the same choice in each. Their lengths
// are not compared here, so code that pairs them has to stop at the shorter one, as titleForValue
// does.
void PSSpecifier::setValues(foundation::Array values, std::vector<std::string> titles) {
    values_ = std::move(values);
    titles_ = std::move(titles);
}

// The first equal value wins when there are duplicates. A value that is not among the choices, or
// has no title at its position, gives nullopt.
std::optional<std::string> PSSpecifier::titleForValue(const foundation::Value& value) const {
    for (std::size_t index = 0; index < values_.size() && index < titles_.size(); ++index) {
        if (values_[index] == value) {
            return titles_[index];
        }
    }
    return std::nullopt;
}

// shared_from_this requires that a shared_ptr already owns this specifier; for one created on the
// stack it throws. The locked target stays alive until setPreferenceValue returns.
void PSSpecifier::performSetterWithValue(const foundation::Value& value) {
    if (auto pane = std::dynamic_pointer_cast<PSListController>(target())) {
        pane->setPreferenceValue(value, shared_from_this());
    }
}
