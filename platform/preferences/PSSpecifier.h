#pragma once

// One row (or one group) of a settings pane: its label, its cell type, the object that
// receives its values and actions, and the properties of its entry in the specifier file.

#include "platform/foundation/Value.h"
#include "platform/preferences/Forward.h"
#include "platform/runtime/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIImage;

// The framework's own numbering; specifier files and panes compare against these values.
enum class PSCellType : int {
    Group = 0,
    Link = 1,
    LinkList = 2,
    ListItem = 3,
    TitleValue = 4,
    Slider = 5,
    Switch = 6,
    StaticText = 7,
    EditText = 8,
    Segment = 9,
    GiantIcon = 10,
    Giant = 11,
    SecureEditText = 12,
    Button = 13,
    EditTextView = 14,
    Spinner = 15,
};

class PSSpecifier : public std::enable_shared_from_this<PSSpecifier> {
public:
    // The type a specifier file names ("PSSwitchCell"); nullopt for a name the framework lacks.
    static std::optional<PSCellType> cellTypeNamed(std::string_view name);
    static std::string_view nameOfCellType(PSCellType type);

    PSSpecifier(std::string name, PSCellType cellType, std::weak_ptr<runtime::Object> target = {});

    // The localised label.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    PSCellType cellType() const { return cellType_; }
    void setCellType(PSCellType type) { cellType_ = type; }

    // The pane (or cell) that receives the row's values and button action; never owned.
    std::shared_ptr<runtime::Object> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<runtime::Object> target) { target_ = std::move(target); }
    // The action a tap sends to the target, by its first selector part; empty for none.
    const std::string& buttonAction() const { return buttonAction_; }
    void setButtonAction(std::string_view action);

    const foundation::Dictionary& properties() const { return properties_; }
    const foundation::Value* propertyForKey(std::string_view key) const { return properties_.find(key); }
    void setProperty(std::string key, foundation::Value value);
    void removePropertyForKey(std::string_view key);
    // A text property; nullopt when absent or not a text.
    std::optional<std::string> stringPropertyForKey(std::string_view key) const;
    // A property read by the system's truth, so that the text "true" counts as true.
    bool boolPropertyForKey(std::string_view key) const;

    // The properties the framework gives meaning to.
    std::optional<std::string> key() const { return stringPropertyForKey("key"); }
    std::optional<std::string> defaults() const { return stringPropertyForKey("defaults"); }
    const foundation::Value* defaultValue() const { return propertyForKey("default"); }
    std::optional<std::string> detailControllerClassName() const { return stringPropertyForKey("detail"); }
    std::optional<std::string> cellClassName() const { return stringPropertyForKey("cellClass"); }
    std::optional<std::string> headerCellClassName() const { return stringPropertyForKey("headerCellClass"); }

    // The choices of a list or segment row: values and their shown titles, in one order.
    const foundation::Array& values() const { return values_; }
    const std::vector<std::string>& titles() const { return titles_; }
    void setValues(foundation::Array values, std::vector<std::string> titles);
    std::optional<std::string> titleForValue(const foundation::Value& value) const;

    // A picture for the row's image area; a cell that reserves one sets it.
    const std::shared_ptr<UIImage>& iconImage() const { return iconImage_; }
    void setIconImage(std::shared_ptr<UIImage> image) { iconImage_ = std::move(image); }

    // Hands a user's change to the target pane's setPreferenceValue; nothing when the
    // target is gone or is not a pane.
    void performSetterWithValue(const foundation::Value& value);

private:
    std::string name_;
    std::string identifier_;
    PSCellType cellType_;
    std::weak_ptr<runtime::Object> target_;
    std::string buttonAction_;
    foundation::Dictionary properties_;
    foundation::Array values_;
    std::vector<std::string> titles_;
    std::shared_ptr<UIImage> iconImage_;
};
