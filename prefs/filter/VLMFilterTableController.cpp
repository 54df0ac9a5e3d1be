/*
 * Runs the list of application rules, one table section per stored list. The document is loaded
 * when the view loads and again at each appearance; deleting or dragging a rule changes the shared
 * lists inside data_ and then writes the whole document. Tapping a row hands data_ to the
 * condition list editor, while a pick in the app picker goes straight to the file and shows up
 * here through the reload on return. Application names arrive separately through recieveAppList(),
 * and rows have blank names until then.
 */
#include "prefs/filter/VLMFilterTableController.h"

#include "platform/runtime/ClassRegistration.h"
#include "platform/uikit/ModalDialogView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/filter/VLMEditTableController.h"
#include "prefs/framework/EditingTable.h"
#include "prefs/framework/Localization.h"

using foundation::Array;

namespace {

std::shared_ptr<runtime::Object> makeFilterList() {
    return VLMFilterTableController::make();
}

// Constructed during static initialisation, before any screen exists. Its factory goes through
// make(), as a bare constructor call would leave the screen outside the app-list exchange.
const runtime::ClassRegistration<VLMFilterTableController> registration{
    "VLMFilterTableController",
    "PSViewController",
    {{"createNew", &VLMFilterTableController::createNew}},
    &makeFilterList};

constexpr std::size_t smallestAcceptedList = 2;
// The position of "Do not remind again" among the titles in showReminder(); reordering those
// buttons means changing this too.
constexpr int declineButton = 0;

bool isIndexOf(const Array& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

} // namespace

std::shared_ptr<VLMFilterTableController> VLMFilterTableController::make() {
    auto screen = std::make_shared<VLMFilterTableController>();
    // This needs a finished, shared object, so it cannot move into the constructor. It also means
    // that tableView_ exists by the time a list can arrive.
    becomeAppListReceiver(screen);
    return screen;
}

VLMFilterTableController::VLMFilterTableController() {
    // Asking for the view's size loads the view, and viewDidLoad loads the document.
    tableView_ =
        EditingTable::make(view()->frame().size, *this, reuseIdentifier, UITableViewCellStyle::Subtitle);
    setTitle(localization::string("Notification Filter"));
    view()->addSubview(tableView_);
    // Section numbers index both vectors, so the keys and the titles must stay in the same order
    // and of the same length.
    sections_ = {FilterRuleStore::enabledKey, FilterRuleStore::disabledKey};
    sectionTitles_ = {localization::string("Vaild"), localization::string("Invalid")};
}

void VLMFilterTableController::viewDidLoad() {
    PSViewController::viewDidLoad();
    // The table is not built yet when the constructor triggers this call, so the document is
    // loaded without refreshTable(), which would use the null tableView_.
    updateItems();
}

void VLMFilterTableController::viewWillAppear(bool animated) {
    PSViewController::viewWillAppear(animated);
    // The handler holds the screen weakly: the screen owns the button, and a strong pointer in the
    // handler would keep both alive.
    navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>(localization::string("New"), UIBarButtonItemStyle::Plain,
                                          [this, alive = weak_from_this()](UIBarButtonItem&) {
                                              if (alive.lock())
                                                  createNew();
                                          }));
    // Picks up a rule that selectApp() has added to the file. Without this reload, the save in
    // viewWillDisappear() would write the older data_ over it.
    refreshTable();
    shown_ = FilterRuleStore::reminderDeclined();
    if (!shown_)
        showReminder();
}

void VLMFilterTableController::viewWillDisappear(bool animated) {
    PSViewController::viewWillDisappear(animated);
    writeToFile();
}

void VLMFilterTableController::recieveAppList(const foundation::Dictionary& appList) {
    // A list with no entry or a single one is ignored, and the names received earlier stay in use.
    if (appList.size() < smallestAcceptedList)
        return;
    fullAppList_ = appList;
    tableView_->reloadData();
}

void VLMFilterTableController::createNew() {
    pushController(VLMAppListViewController::make(*this));
}

void VLMFilterTableController::selectApp(const std::string& identifier) {
    // Works on a fresh load rather than on data_, which does not contain the new rule until the
    // next updateItems().
    FilterRuleStore::addApplication(identifier);
}

void VLMFilterTableController::updateItems() {
    data_ = FilterRuleStore::load();
}

void VLMFilterTableController::writeToFile() {
    FilterRuleStore::save(data_);
}

void VLMFilterTableController::refreshTable() {
    // The rows are rebuilt from the file, so a change made in data_ has to be written before this
    // is called.
    updateItems();
    tableView_->reloadData();
}

void VLMFilterTableController::addRoundedCorners(UIView& view, unsigned corners, CGSize radii) {
    view.setMaskPath(UIBezierPath::bezierPathWithRoundedRect(view.bounds(), corners, radii));
}

int VLMFilterTableController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int>(sections_.size());
}

std::optional<std::string> VLMFilterTableController::titleForHeaderInSection(UITableView&, int section) {
    // The sign is tested before the conversion to an unsigned index; a section beyond the last
    // gets no title.
    if (section < 0 || static_cast<std::size_t>(section) >= sectionTitles_.size())
        return std::nullopt;
    return sectionTitles_[static_cast<std::size_t>(section)];
}

int VLMFilterTableController::numberOfRowsInSection(UITableView&, int section) {
    return static_cast<int>(rulesIn(section).size());
}

std::shared_ptr<UITableViewCell>
VLMFilterTableController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier, indexPath);
    const std::optional<std::string> identifier = identifierAt(indexPath);
    cell->textLabel()->setText(appNameFor(identifier));
    cell->detailTextLabel()->setText(localization::string("Click to change"));
    cell->detailTextLabel()->setTextColor(UIColor::grayColor());
    // A reused cell may still carry another row's icon, so a row without an identifier clears it
    // explicitly.
    cell->imageView()->setImage(identifier ? UIImage::applicationIconImageForBundleIdentifier(
                                                 *identifier, 0, UIScreen::mainScreen().scale())
                                           : nullptr);
    return cell;
}

void VLMFilterTableController::commitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                  const NSIndexPath& indexPath) {
    // A section the table does not have gives an empty list, so the index test below rejects it as
    // well.
    Array rules = rulesIn(indexPath.section);
    if (style != UITableViewCellEditingStyle::Delete || !isIndexOf(rules, indexPath.row))
        return;
    // The handle shares storage with data_, so the rule disappears from the document that is
    // written next.
    rules.removeAt(static_cast<std::size_t>(indexPath.row));
    writeToFile();
    refreshTable();
}

void VLMFilterTableController::moveRowAtIndexPath(UITableView&, const NSIndexPath& from,
                                                  const NSIndexPath& to) {
    Array source = rulesIn(from.section);
    Array destination = rulesIn(to.section);
    // An unknown section would yield a detached empty list, and a rule inserted there would be
    // lost after its removal from the source. The row is not held to existing indexes, since
    // dropping at the end, or into an empty list at row 0, is valid.
    const bool destinationShown = to.section >= 0 && static_cast<std::size_t>(to.section) < sections_.size();
    if (!isIndexOf(source, from.row) || !destinationShown || to.row < 0)
        return;
    // The rule is taken out before the removal, which shifts the elements behind it.
    foundation::Value rule = source[static_cast<std::size_t>(from.row)];
    source.removeAt(static_cast<std::size_t>(from.row));
    // The destination row is the rule's final place: within a list the removal comes first.
    destination.insert(std::min(static_cast<std::size_t>(to.row), destination.size()), rule);
    // Source and destination may be one list: moving row 0 of [a, b, c] to row 2 leaves [b, c],
    // then inserts at min(2, 2) and gives [b, c, a].
    writeToFile();
    tableView_->reloadData();
}

void VLMFilterTableController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const std::optional<std::string> identifier = identifierAt(indexPath);
    auto editor = std::make_shared<VLMEditTableController>();
    editor->setSectionID(identifier);
    editor->setAppName(appNameFor(identifier));
    // The editor gets the document itself, so its edits reach the lists held here. It must be set
    // up before the push below.
    editor->set_data(data_);
    tableView.deselectRowAtIndexPath(indexPath, true);
    pushController(editor);
}

Array VLMFilterTableController::rulesIn(int section) const {
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size())
        return Array();
    return FilterRuleStore::list(data_, sections_[static_cast<std::size_t>(section)]);
}

std::optional<std::string> VLMFilterTableController::identifierAt(const NSIndexPath& indexPath) const {
    Array rules = rulesIn(indexPath.section);
    // There are two ways to get no identifier: a row outside the list, and a rule that is not a
    // dictionary or lacks the "sectionID" string.
    if (!isIndexOf(rules, indexPath.row))
        return std::nullopt;
    std::optional<foundation::Dictionary> rule =
        rules[static_cast<std::size_t>(indexPath.row)].asDictionary();
    return rule ? rule->string("sectionID") : std::nullopt;
}

std::string VLMFilterTableController::appNameFor(const std::optional<std::string>& identifier) const {
    // An empty name stands for a missing identifier, a list that has not arrived and, below, an
    // application the list does not contain.
    if (!identifier || !fullAppList_)
        return {};
    return fullAppList_->string(*identifier).value_or(std::string());
}

void VLMFilterTableController::showReminder() {
    std::shared_ptr<UIImage> image = UIImage::imageWithContentsOfFile(reminderImagePath);
    // Read before the image is moved into its view below. A picture that cannot be loaded gives a
    // zero size, and the dialog is shown with its buttons all the same. A picture of 100 by 50
    // gets a frame of 60 by 30.
    const CGSize imageSize = image ? image->size() : CGSize();
    const CGRect frame(0, 0, imageSize.width * reminderImageScale, imageSize.height * reminderImageScale);
    auto content = std::make_shared<UIView>(frame);
    auto imageView = std::make_shared<UIImageView>(frame);
    imageView->setImage(std::move(image));
    imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    // The mask is cut from the bounds at this moment, so the view must already have its final
    // size. The lower corners stay square.
    addRoundedCorners(*imageView, UIRectCornerTopLeft | UIRectCornerTopRight, reminderCornerRadii);
    content->addSubview(imageView);

    auto dialog = std::make_shared<ModalDialogView>();
    dialog->setContainerView(content);
    dialog->setButtonTitles({localization::string("Do not remind again"), localization::string("OK")});
    // The handler captures nothing of the screen, so it works even if the screen is gone. Both
    // buttons close the dialog; shown_ keeps its value until the next appearance reads the flag
    // again.
    dialog->setOnButtonTouchUpInside([](ModalDialogView& shown, int buttonIndex) {
        if (buttonIndex == declineButton)
            FilterRuleStore::declineReminder();
        shown.close();
    });
    dialog->show();
}
