#pragma once

// A settings pane: a grouped table built from specifiers. Group specifiers start sections
// (their label is the header title, "footerText" the footer, "headerCellClass" a header
// view made by name); every other specifier is a row. A row with a "key" shows the value
// that readPreferenceValue gives, asked each time its cell is built. A user's change of a
// row's control reaches setPreferenceValue of the row's target; a tap on a link pushes
// the detail screen the row names, a tap on another row sends its action to its target.
//
// The table delegate's other answers (willDisplayCell, scrollViewDidScroll) keep their
// no-op defaults here and stay overridable.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDelegate.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class PSListController : public PSViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    PSListController();
    ~PSListController() override;

    std::string_view className() const override { return "PSListController"; }

    // The view is the grouped table, with this pane as its data source and delegate.
    void loadView() override;
    // The framework's "_table"; null until the view is loaded.
    const std::shared_ptr<UITableView>& table() const { return table_; }

    // The base answers the list set last: empty until a subclass loads its rows, as
    // subclasses do on the first call when this is still empty.
    const PSSpecifierList& specifiers() override;
    // Takes the list; the table shows it at its next load (reloadSpecifiers reloads).
    void setSpecifiers(PSSpecifierList specifiers);
    // Drops the rows and reloads the table, which asks specifiers() again.
    void reloadSpecifiers();
    std::shared_ptr<PSSpecifier> specifierForID(std::string_view identifier);
    std::shared_ptr<PSSpecifier> specifierAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForSpecifier(const PSSpecifier& specifier);

    // The specifiers of resourceBundle()'s "<name>.plist", with target as their target.
    PSSpecifierList loadSpecifiersFromPlistName(std::string_view name,
                                                const std::weak_ptr<runtime::Object>& target);
    // The bundle of the pane's specifier files: the bundle that contains the pane's class.
    virtual std::shared_ptr<foundation::Bundle> resourceBundle();

    // The row's value; the base gives the specifier's "default".
    virtual std::optional<foundation::Value>
    readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier);
    // A user's change of a row. The base shows the value in the row's cell; it writes no
    // file and posts nothing.
    virtual void setPreferenceValue(const foundation::Value& value,
                                    const std::shared_ptr<PSSpecifier>& specifier);

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, int section) override;
    std::optional<std::string> titleForFooterInSection(UITableView& tableView, int section) override;

    // A row's "height" when it has one, else the table's row height.
    double heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    double heightForHeaderInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& tableView, int section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    struct Section {
        std::shared_ptr<PSSpecifier> group;
        PSSpecifierList rows;
        std::shared_ptr<UIView> headerView;
        bool headerViewMade = false;
    };

    std::vector<Section>& sections();
    Section* sectionAt(int index);
    const std::shared_ptr<UIView>& headerViewOf(Section& section);
    std::shared_ptr<PSTableCell> makeCell(const std::shared_ptr<PSSpecifier>& specifier,
                                          const std::string& reuseIdentifier) const;
    // Pushes the screen that a link row names by class name, for that row.
    void pushDetailController(const std::shared_ptr<PSSpecifier>& specifier);
    void performButtonAction(const PSSpecifier& specifier, runtime::Object* sender);

    std::shared_ptr<UITableView> table_;
    PSSpecifierList specifiers_;
    std::vector<Section> sections_;
    bool sectionsStale_ = true;
};
