// Distributed-notification user info of any content, as it arrives over the bus (a
// binary property list), delivered to every screen that observes one: the app-list
// answer to the picker, the filter list and the replacement list, and a preset to the
// root pane, whose import screen then gets the app-list answer the imported rules call
// for and merges them into the main preference file. Each screen shows every row and
// takes a tap on each. Nothing may crash.
//
// Input: one byte (bits 0-1 the screen, bit 2 the merge type), then the user info.

#include "fuzz/FuzzDevice.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/Envelope.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "prefs/applist/VLMAppSelecting.h"
#include "prefs/filter/VLMFilterTableController.h"
#include "prefs/replace/VLMReplaceTableController.h"
#include "prefs/root/ImportMerge.h"
#include "prefs/root/VLMRootListController.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr const char* appListAnswer = "lan.kavor.velmo.setapps";
// Rows past this many are shown but not tapped, so one input stays fast.
constexpr int tappedRows = 16;

enum class Receiver { Picker, FilterList, ReplacementList, RootPane };

class IgnoredSelection : public VLMAppSelecting {
public:
    void selectApp(const std::string&) override {}
};

void deliver(const std::string& name, std::string userInfo) {
    notify::Envelope envelope;
    envelope.kind = notify::Envelope::Kind::Distributed;
    envelope.name = name;
    envelope.userInfo = std::move(userInfo);
    notify::NotificationTransport::deliver(envelope);
    foundation::RunLoop::main().runUntilIdle();
}

UITableView* findTable(UIView& view) {
    if (auto* table = dynamic_cast<UITableView*>(&view))
        return table;
    for (const auto& child : view.subviews()) {
        if (UITableView* table = findTable(*child))
            return table;
    }
    return nullptr;
}

class ReceiverScreens {
public:
    ReceiverScreens() {
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
    }
    ~ReceiverScreens() { endAppListReceiving(); }

    void open(Receiver receiver) {
        switch (receiver) {
        case Receiver::Picker:
            pane_->pushController(VLMAppListViewController::make(selection_));
            break;
        case Receiver::FilterList:
            pane_->pushController(VLMFilterTableController::make());
            break;
        case Receiver::ReplacementList:
            pane_->pushController(VLMReplaceTableController::make());
            break;
        case Receiver::RootPane:
            pane_->pushController(std::make_shared<VLMRootListController>());
            break;
        }
        foundation::RunLoop::main().runUntilIdle();
        showEveryRow();
    }

    void showEveryRow() {
        UITableView* table = topTable();
        if (!table)
            return;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
                (void)table->cellForRowAtIndexPath({section, row});
        }
    }

    // Taps rows of the top screen, answering what each tap presents with its last action
    // and coming back to this screen.
    void tapRows() {
        const std::shared_ptr<UIViewController> screen = navigation_->topViewController();
        UITableView* table = topTable();
        for (int row = 0; table && row < std::min(table->numberOfRowsInSection(0), tappedRows); ++row) {
            table->userSelectRow({0, row});
            chooseAlertAction(std::nullopt);
            while (navigation_->topViewController() != screen && navigation_->viewControllers().size() > 1)
                navigation_->popViewControllerAnimated(false);
            table = topTable();
        }
    }

    // Confirms the import screen's selection and merges by the type chosen.
    void confirmImport(ImportMerge::Type type) {
        auto top = navigation_->topViewController();
        auto button = top ? std::dynamic_pointer_cast<UIButton>(top->navigationItem().titleView()) : nullptr;
        if (!button)
            return;
        button->userTap();
        chooseAlertAction(type == ImportMerge::Type::Overwrite ? "Overwrite" : "Append");
    }

private:
    UITableView* topTable() {
        auto top = navigation_->topViewController();
        return top && top->isViewLoaded() ? findTable(*top->view()) : nullptr;
    }
    void chooseAlertAction(const std::optional<std::string>& title) {
        auto alert = std::dynamic_pointer_cast<UIAlertController>(navigation_->presentedViewController());
        if (!alert || alert->actions().empty())
            return;
        if (!title || !alert->userChooseAction(*title))
            alert->userChooseAction(alert->actions().size() - 1);
    }

    std::shared_ptr<IgnoredSelection> selection_ = std::make_shared<IgnoredSelection>();
    std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>(CGRect(0, 0, 390, 844));
    std::shared_ptr<PSViewController> pane_ = std::make_shared<PSViewController>();
    std::shared_ptr<UINavigationController> navigation_ = std::make_shared<UINavigationController>(pane_);
};

// The answer SpringBoard would give for the applications the imported rules name.
std::string appListFor(const std::string& presetBytes) {
    std::optional<foundation::Value> preset = foundation::PropertyList::parseBinary(presetBytes);
    std::optional<foundation::Dictionary> imported = preset ? preset->asDictionary() : std::nullopt;
    foundation::Dictionary answer{{"com.example.first", "First"}, {"com.example.second", "Second"}};
    for (const std::string& identifier :
         imported ? ImportMerge::sectionIDs(*imported) : std::vector<std::string>{})
        answer.set(identifier, "App " + identifier);
    return foundation::PropertyList::serializeBinary(answer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::FuzzDevice device("receivers");
    static const bool inProcess = [] {
        notify::NotificationTransport::useInProcess();
        return true;
    }();
    if (size == 0 || !inProcess)
        return 0;
    const auto receiver = static_cast<Receiver>(data[0] % 4);
    const auto type = data[0] & 4 ? ImportMerge::Type::Append : ImportMerge::Type::Overwrite;
    const std::string userInfo(fuzzing::bytesOf(data + 1, size - 1));
    {
        ReceiverScreens screens;
        screens.open(receiver);
        if (receiver == Receiver::RootPane) {
            deliver(VLMRootListController::presetNotification, userInfo);
            deliver(appListAnswer, appListFor(userInfo));
        } else {
            deliver(appListAnswer, userInfo);
        }
        screens.showEveryRow();
        screens.tapRows();
        screens.confirmImport(type);
    }
    foundation::RunLoop::main().runUntilIdle();
    foundation::Recorder::shared().clear();
    return 0;
}
