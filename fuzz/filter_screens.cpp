// A main preference file of any content, loaded, shown, edited and saved through the
// three filter screens as a person drives them. Nothing may crash, and every key of a
// file that reads as a dictionary survives, but for an "Enabled" or "Disabled" that is
// not a list; a list stays a list.
//
// Input: one byte n, then n operation bytes (at most maxOperations), then the file.

#include "fuzz/FuzzDevice.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/ModalDialogView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/filter/VLMFilterTableController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Bounds the work of one input; bytes after the last operation belong to the file.
constexpr std::size_t maxOperations = 24;

// Plays the person in front of the screens. Each operation acts on whatever is on top at that
// moment and does nothing when the table, alert or button it needs is absent, so operations may
// come in any order.
class ScreenDriver {
public:
    ScreenDriver() {
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        pane_->pushController(VLMFilterTableController::make());
    }
    // The receiver is reached through process-wide state, not a member, so receiving has to end
    // with this driver, before the next input builds its own.
    ~ScreenDriver() { endAppListReceiving(); }

    void perform(std::uint8_t operation) {
        // The low four bits choose the operation and the high four its argument, 0 to 15: byte 53
        // is operation 5 with argument 3.
        const int argument = operation / 16;
        switch (operation % 16) {
        // Moving and selecting own two codes each, so arbitrary bytes reach them more often.
        case 0:
        case 1:
            moveRow(argument);
            break;
        case 2:
            deleteRow(argument);
            break;
        case 3:
        case 4:
            selectRow(argument);
            break;
        case 5:
            chooseAction(static_cast<std::size_t>(argument));
            break;
        case 6:
            // The unclosed parenthesis is plain text to a "contains" rule but an invalid pattern
            // as a regular expression; the argument sets the number of leading spaces.
            confirmText(std::string(static_cast<std::size_t>(argument), ' ') + "kw(");
            break;
        case 7:
            navigation_->userTapBack();
            break;
        case 8:
            answerAppList(argument);
            break;
        case 9:
            tapReminder(argument % 2);
            break;
        case 10:
            tapNewButton();
            break;
        default:
            // Codes 11 to 15 ignore the high bits and derive the argument from the first section's
            // row count, so the target shifts as rows come and go.
            selectRow(rowCount() - 1);
            break;
        }
    }

    // Leaves every screen, so each of them saves.
    void closeAll() {
        // Leaves the screens one at a time through Back until only the root pane is left. An open
        // alert is answered with its last action first; it must have one, or the index would wrap.
        while (navigation_->viewControllers().size() > 1) {
            if (auto alert = presentedAlert())
                alert->userChooseAction(alert->actions().size() - 1);
            navigation_->userTapBack();
        }
    }

private:
    // Looked up afresh for each operation, because the one before may have changed the top screen.
    // The pointer is borrowed from the view tree. Asking isViewLoaded() first keeps the search
    // from loading a view itself.
    UITableView* table() {
        auto top = navigation_->topViewController();
        return top && top->isViewLoaded() ? findTable(*top->view()) : nullptr;
    }
    static UITableView* findTable(UIView& view) {
        if (auto* table = dynamic_cast<UITableView*>(&view))
            return table;
        for (const auto& child : view.subviews()) {
            if (auto* table = findTable(*child))
                return table;
        }
        return nullptr;
    }
    int rowCount() {
        UITableView* shown = table();
        return shown ? shown->numberOfRowsInSection(0) : 0;
    }
    std::shared_ptr<UIAlertController> presentedAlert() {
        return std::dynamic_pointer_cast<UIAlertController>(navigation_->presentedViewController());
    }

    // Spreads one argument over both positions: 13 moves section 1, row 2 to section 1, row 1,
    // while 5 moves section 1, row 2 to section 0, row 2. The rows are not compared with the
    // table's count here.
    void moveRow(int argument) {
        if (UITableView* shown = table())
            shown->userMoveRow({argument % 2, argument / 2 % 4}, {argument / 8 % 2, argument % 3});
    }
    void deleteRow(int argument) {
        if (UITableView* shown = table())
            shown->userDeleteRow({argument % 2, argument / 2});
    }
    void selectRow(int argument) {
        // An odd argument means section 1 if there is one: 9 selects row 4 there, or row 4 of
        // section 0 in a table with a single section.
        if (UITableView* shown = table())
            shown->userSelectRow({argument % 2 && shown->numberOfSections() > 1 ? 1 : 0, argument / 2});
    }
    void chooseAction(std::size_t index) {
        // The index wraps to the alert's actions: 7 of three actions picks number 1. An alert
        // without actions would divide by zero.
        if (auto alert = presentedAlert())
            alert->userChooseAction(index % alert->actions().size());
    }
    void confirmText(const std::string& text) {
        auto alert = presentedAlert();
        if (alert && !alert->textFields().empty()) {
            alert->textFields().front()->userSetText(text);
            alert->userChooseAction(0);
        }
    }
    void answerAppList(int argument) {
        // The second name is a number instead of a string, so the receiver also meets a value of
        // the wrong type.
        if (controller)
            controller->recieveAppList({{"a", "A"}, {"com.example.app", argument}});
    }
    void tapNewButton() {
        auto top = navigation_->topViewController();
        if (auto item = top ? top->navigationItem().rightBarButtonItem() : nullptr)
            item->userTap();
    }
    void tapReminder(int button) {
        for (const auto& view : window_->subviews()) {
            if (auto dialog = std::dynamic_pointer_cast<ModalDialogView>(view)) {
                dialog->userTapButton(button);
                // Leaves right after the tap, which may take the dialog out of the very list being
                // walked.
                return;
            }
        }
    }

    std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>(CGRect(0, 0, 390, 844));
    // Must stay declared before navigation_, whose initializer takes it as the root; members are
    // initialized in declaration order.
    std::shared_ptr<PSViewController> pane_ = std::make_shared<PSViewController>();
    std::shared_ptr<UINavigationController> navigation_ = std::make_shared<UINavigationController>(pane_);
};

// Every key of the file as it was read is still there, but for a list key that was not a list.
void checkKeysKept(const foundation::PropertyListRead& before) {
    // A file that did not read as a dictionary has no keys to keep.
    if (!before.hasDictionary())
        return;
    const foundation::PropertyListRead after =
        foundation::PropertyListFile::read(FilterRuleStore::mainFilePath);
    if (!after.hasDictionary())
        std::abort();
    for (const auto& [key, value] : before.dictionary) {
        // Ordinary keys are checked for presence only, not value, since the screens may edit them.
        // The two list keys must also still be arrays, unless they were something else to begin
        // with.
        const bool listKey = key == FilterRuleStore::enabledKey || key == FilterRuleStore::disabledKey;
        if (listKey && !value.isArray())
            continue;
        const foundation::Value* kept = after.dictionary.find(key);
        if (!kept || (listKey && !kept->isArray()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::FuzzDevice device("filter");
    // A static initializer runs once per process, so the transport is chosen on the first input
    // and kept for the rest.
    static const bool inProcess = [] {
        notify::NotificationTransport::useInProcess();
        return true;
    }();
    if (size == 0 || !inProcess)
        return 0;
    // The count is cut to the bytes that exist: with 10 bytes, a first byte of 3 leaves 6 for the
    // file, and 200 gives 9 operations and an empty file. size - 1 relies on the empty input
    // having returned above.
    const std::size_t operations = std::min<std::size_t>({data[0], maxOperations, size - 1});
    const std::uint8_t* file = data + 1 + operations;
    fuzzing::FuzzDevice::writeDeviceFile(FilterRuleStore::mainFilePath,
                                         fuzzing::bytesOf(file, size - 1 - operations));
    // A base file left by an earlier input would make the result depend on the order of inputs;
    // removing one that is absent is no error.
    std::filesystem::remove(*foundation::DeviceRoot::resolve(FilterRuleStore::baseFilePath));
    const foundation::PropertyListRead before =
        foundation::PropertyListFile::read(FilterRuleStore::mainFilePath);
    {
        // The inner scope destroys the driver, and with it the screens it owns, before the file is
        // read again for the check.
        ScreenDriver driver;
        for (std::size_t index = 0; index < operations; ++index)
            driver.perform(data[1 + index]);
        driver.closeAll();
    }
    checkKeysKept(before);
    // What the device recorded would otherwise outlive the input and count as a leak.
    foundation::Recorder::shared().clear();
    return 0;
}
