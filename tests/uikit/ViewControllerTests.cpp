/*
 * Drives view controllers, alerts, the document picker, traits and view geometry through public
 * calls and checks what they report back. Many tests build a Screen, in which a window shows a
 * navigation controller around a logging root, then act as code or a user would and compare a
 * shared list of strings with the exact expected sequence. The log is cleared between steps, so a
 * comparison covers only what the last step caused. Status bar provider, openable schemes and key
 * window are shared by the whole process, so tests that change the first two set them again before
 * they end.
 */
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A controller that writes every life-cycle call into a shared log.
class LoggingController : public UIViewController {
public:
    // Keeps a reference to the log, so the log must outlive the controller. Several controllers
    // can write into one log, which is what makes their relative order visible.
    LoggingController(std::string name, Log& log) : name_(std::move(name)), log_(log) {}

    // The base call is needed because this override only adds a log line and builds no view
    // itself.
    void loadView() override {
        log_.push_back(name_ + ".loadView");
        UIViewController::loadView();
    }
    // Unlike loadView, this override and those below it log without calling the base class.
    void viewDidLoad() override { log_.push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".viewDidAppear"); }
    // A controller detached too early would log the " (orphan)" suffix, and the exact log
    // comparisons would then fail.
    void viewWillDisappear(bool) override {
        // The navigation controller is still reachable while disappearing.
        log_.push_back(name_ + ".viewWillDisappear" + (navigationController() ? "" : " (orphan)"));
    }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".viewDidDisappear"); }
    // The old style comes from the argument and the new one from the controller itself, so the new
    // traits must be in place before this call. A change from 1 to 2 on root logs "root.traits
    // 1->2".
    void traitCollectionDidChange(const UITraitCollection& previous) override {
        log_.push_back(name_ + ".traits " + std::to_string(static_cast<int>(previous.userInterfaceStyle())) +
                       "->" + std::to_string(static_cast<int>(traitCollection().userInterfaceStyle())));
    }

private:
    std::string name_;
    Log& log_;
};

class LoggingView : public UIView {
public:
    explicit LoggingView(Log& log) : log_(log) {}
    // Logs a fixed text without old or new values, so it shows only when and how often the view
    // was told.
    void traitCollectionDidChange(const UITraitCollection&) override { log_.push_back("view.traits"); }

private:
    Log& log_;
};

// A window showing a navigation controller, as the Settings app does.
struct Screen {
    // Must stay the first member: root takes a reference to it during initialization, and reverse
    // destruction order keeps it alive until the pointers below are released. A copied Screen
    // would still have its root write into the first one's log.
    Log log;
    std::shared_ptr<LoggingController> root = std::make_shared<LoggingController>("root", log);
    std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>(root);
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();

    // Clearing comes last, so whatever root logs while the window first appears stays out of the
    // tests' expectations.
    Screen() {
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        log.clear();
    }
};

TEST(ViewControllerLifeCycle, ViewLoadsOnFirstAccessOnly) {
    Log log;
    LoggingController controller("a", log);
    // Has to be asked before view(), because view() itself triggers the loading.
    EXPECT_FALSE(controller.isViewLoaded());
    auto view = controller.view();
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(view->viewController(), &controller);
    // Two calls to view() leave one loadView and one viewDidLoad; a second load would add two more
    // entries.
    EXPECT_EQ(log, (Log{"a.loadView", "a.viewDidLoad"}));
}

TEST(ViewControllerLifeCycle, PushAndPopCallAppearanceInUIKitOrder) {
    Screen screen;
    auto pushed = std::make_shared<LoggingController>("pushed", screen.log);
    screen.navigation->pushViewController(pushed, true);
    // The new view loads before anything moves. Then both "will" calls run, outgoing controller
    // first, followed by both "did" calls in the same order.
    EXPECT_EQ(screen.log, (Log{"pushed.loadView", "pushed.viewDidLoad", "root.viewWillDisappear",
                               "pushed.viewWillAppear", "root.viewDidDisappear", "pushed.viewDidAppear"}));
    EXPECT_EQ(pushed->navigationController(), screen.navigation.get());

    screen.log.clear();
    EXPECT_EQ(screen.navigation->popViewControllerAnimated(true), pushed);
    // Root logs no loadView here, since its view was kept while it was covered.
    EXPECT_EQ(screen.log, (Log{"pushed.viewWillDisappear", "root.viewWillAppear", "pushed.viewDidDisappear",
                               "root.viewDidAppear"}));
    EXPECT_EQ(pushed->navigationController(), nullptr);
    // Root is now the only controller left and cannot be popped, so the result is null.
    EXPECT_EQ(screen.navigation->popViewControllerAnimated(true), nullptr);
}

TEST(ViewControllerLifeCycle, PresentingAndDismissingCallNothingOnThePresenter) {
    Screen screen;
    // The base class element type lets two alert styles and a picker run through the same loop.
    auto presented = std::vector<std::shared_ptr<UIViewController>>{
        UIAlertController::alertControllerWithTitle("t", "m", UIAlertControllerStyle::Alert),
        UIAlertController::alertControllerWithTitle("t", std::nullopt, UIAlertControllerStyle::ActionSheet),
        std::make_shared<UIDocumentPickerViewController>(std::vector<std::string>{"com.apple.property-list"},
                                                         UIDocumentPickerMode::Import),
    };
    for (const auto& controller : presented) {
        // Root is asked to present, but the presentation is recorded on the navigation controller
        // that contains it, which is why the checks look there. Dismissal through root takes the
        // same way back.
        screen.root->presentViewController(controller, true);
        EXPECT_EQ(screen.navigation->presentedViewController(), controller);
        EXPECT_EQ(controller->presentingViewController(), screen.navigation.get());
        screen.root->dismissViewControllerAnimated(true);
        EXPECT_EQ(screen.navigation->presentedViewController(), nullptr);
    }
    EXPECT_EQ(screen.log, Log{});
}

TEST(ViewControllerLifeCycle, NestedNavigationControllers) {
    Screen screen;
    auto pane = std::make_shared<LoggingController>("pane", screen.log);
    auto inner = std::make_shared<UINavigationController>(pane);
    screen.navigation->pushViewController(inner, true);

    // A controller reports its nearest enclosing navigation controller, so the outer one is
    // reached only by asking twice.
    EXPECT_EQ(pane->navigationController(), inner.get());
    EXPECT_EQ(pane->navigationController()->navigationController(), screen.navigation.get());
    // The outer push passes its appearance calls through the inner navigation controller down to
    // pane.
    EXPECT_EQ(screen.log, (Log{"pane.loadView", "pane.viewDidLoad", "root.viewWillDisappear",
                               "pane.viewWillAppear", "root.viewDidDisappear", "pane.viewDidAppear"}));
    // The pane's view is inside the window, so it inherits the window's tint.
    screen.window->setTintColor(UIColor::systemRedColor());
    EXPECT_EQ(pane->view()->tintColor(), UIColor::systemRedColor());

    screen.log.clear();
    auto detail = std::make_shared<LoggingController>("detail", screen.log);
    inner->pushViewController(detail, true);
    // Going back on the inner controller pops detail and leaves the outer stack alone. The log
    // therefore holds the six calls of the push followed by the four of the pop.
    inner->userTapBack();
    EXPECT_EQ(screen.log,
              (Log{"detail.loadView", "detail.viewDidLoad", "pane.viewWillDisappear", "detail.viewWillAppear",
                   "pane.viewDidDisappear", "detail.viewDidAppear", "detail.viewWillDisappear",
                   "pane.viewWillAppear", "detail.viewDidDisappear", "pane.viewDidAppear"}));
}

TEST(ViewControllerLifeCycle, StatusBarStyleProviderAnswersEveryNavigationController) {
    UINavigationController navigation;
    EXPECT_EQ(navigation.preferredStatusBarStyle(), UIStatusBarStyle::Default);
    // The provider is static, so it also answers for the controller created before it was set.
    // With two controllers pushed below, size() is 2 and the answer becomes LightContent.
    UINavigationController::setStatusBarStyleProvider([](const UINavigationController& controller) {
        return controller.viewControllers().size() >= 2 ? UIStatusBarStyle::LightContent
                                                        : UIStatusBarStyle::Default;
    });
    navigation.pushViewController(std::make_shared<UIViewController>(), false);
    navigation.pushViewController(std::make_shared<UIViewController>(), false);
    EXPECT_EQ(navigation.preferredStatusBarStyle(), UIStatusBarStyle::LightContent);
    // Removing the provider brings back the default and keeps it from affecting later tests in the
    // same process.
    UINavigationController::setStatusBarStyleProvider({});
    EXPECT_EQ(navigation.preferredStatusBarStyle(), UIStatusBarStyle::Default);
}

TEST(AlertController, ChoosingAnActionDismissesThenRunsItsHandler) {
    Screen screen;
    auto alert =
        UIAlertController::alertControllerWithTitle("Edit keyword", "", UIAlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setText("old"); });
    std::string seen;
    // The handler captures the test's locals by reference, including the alert pointer, so the
    // alert does not own itself through its own action.
    alert->addAction(
        UIAlertAction::actionWithTitle("Confirm", UIAlertActionStyle::Destructive, [&](UIAlertAction&) {
            // The state is read inside the handler because only there can the order be seen:
            // "presented=0" means the alert was already gone, while its fields were still
            // readable.
            seen = "presented=" + std::to_string(screen.navigation->presentedViewController() != nullptr) +
                   " text=" + alert->textFields()[0]->text();
        }));
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyle::Cancel));
    screen.root->presentViewController(alert, true);
    // An ASSERT, because the following lines index element 0 and must not run on an empty list.
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder());

    alert->textFields()[0]->userSetText("new");
    EXPECT_TRUE(alert->userChooseAction("Confirm"));
    EXPECT_EQ(seen, "presented=0 text=new");
    EXPECT_FALSE(alert->textFields()[0]->isFirstResponder());
    EXPECT_FALSE(alert->userChooseAction("Missing"));
}

// Return in an alert's field chooses its preferred action, else the only action that is
// not Cancel, else nothing; the alert's text goes with it.
TEST(AlertController, ReturnInAFieldConfirms) {
    const struct {
        std::vector<std::pair<std::string, UIAlertActionStyle>> actions;
        int preferred; // index, or -1
        // Empty means that Return chooses nothing, as in the last row, where two actions qualify
        // and none is preferred.
        std::string chosen;
    } cases[] = {
        {{{"OK", UIAlertActionStyle::Destructive}, {"Cancel", UIAlertActionStyle::Cancel}}, -1, "OK new"},
        {{{"Cancel", UIAlertActionStyle::Cancel}, {"Save", UIAlertActionStyle::Default}}, -1, "Save new"},
        {{{"A", UIAlertActionStyle::Default}, {"B", UIAlertActionStyle::Default}}, 1, "B new"},
        {{{"A", UIAlertActionStyle::Default}, {"B", UIAlertActionStyle::Default}}, -1, ""},
    };
    for (const auto& test : cases) {
        // A fresh Screen for each row, since an alert left open by one row would block the next
        // presentation.
        Screen screen;
        auto alert = UIAlertController::alertControllerWithTitle("Name", "", UIAlertControllerStyle::Alert);
        alert->addTextFieldWithConfigurationHandler();
        std::string chosen;
        for (const auto& [title, style] : test.actions) {
            // Structured bindings cannot be captured directly before C++20, so title is copied
            // into the lambda under the same name.
            alert->addAction(UIAlertAction::actionWithTitle(title, style, [&, title = title](UIAlertAction&) {
                chosen = title + " " + alert->textFields()[0]->text();
            }));
        }
        // Runs after the loop because preferred is an index into the finished action list; in the
        // third row, 1 picks B.
        if (test.preferred >= 0)
            alert->setPreferredAction(alert->actions()[test.preferred]);
        screen.root->presentViewController(alert, true);
        alert->textFields()[0]->userSetText("new");
        alert->textFields()[0]->userReturn();
        EXPECT_EQ(chosen, test.chosen);
        // The alert must be closed exactly when an action was chosen, so in the last row it has to
        // stay open.
        EXPECT_EQ(screen.navigation->presentedViewController() == nullptr, !test.chosen.empty());
        EXPECT_FALSE(alert->textFields()[0]->isFirstResponder());
    }
}

// A field of a screen that goes hands over its text before the screen hears that it goes.
TEST(ViewControllerLifeCycle, AScreenThatDisappearsEndsItsEditing) {
    Screen screen;
    auto pane = std::make_shared<LoggingController>("pane", screen.log);
    screen.navigation->pushViewController(pane, false);
    auto field = std::make_shared<UITextField>();
    pane->view()->addSubview(field);
    // Writes into the same log as the controllers, so the end of editing can be ordered against
    // viewWillDisappear.
    field->addAction(UIControlEventEditingDidEnd,
                     [&](UIControl&) { screen.log.push_back("field ended: " + field->text()); });
    field->userSetText("#112233");
    screen.log.clear();
    screen.navigation->userTapBack();
    // Stops the test here on an empty log, since front() on an empty vector is undefined.
    ASSERT_FALSE(screen.log.empty());
    EXPECT_EQ(screen.log.front(), "field ended: #112233");
    EXPECT_EQ(screen.log.at(1), "pane.viewWillDisappear");
    EXPECT_FALSE(field->isFirstResponder());
}

TEST(AlertController, ActionSheetsHaveNoTextFields) {
    auto sheet = UIAlertController::alertControllerWithTitle("mode", std::nullopt,
                                                             UIAlertControllerStyle::ActionSheet);
    // The call is ignored on an action sheet and adds no field.
    sheet->addTextFieldWithConfigurationHandler();
    EXPECT_TRUE(sheet->textFields().empty());
}

TEST(Presentation, OnlyOnePresentationPerContext) {
    Screen screen;
    auto first = UIAlertController::alertControllerWithTitle("a", "", UIAlertControllerStyle::Alert);
    auto second = UIAlertController::alertControllerWithTitle("b", "", UIAlertControllerStyle::Alert);
    screen.root->presentViewController(first, true);
    // This request is dropped, not queued: first stays presented, and after its dismissal nothing
    // takes its place.
    screen.root->presentViewController(second, true);
    EXPECT_EQ(screen.navigation->presentedViewController(), first);
    // Dismissing from the presented controller itself works too.
    first->dismissViewControllerAnimated(true);
    EXPECT_EQ(screen.navigation->presentedViewController(), nullptr);
}

TEST(Presentation, DocumentPickerClosesBeforeItsDelegateHears) {
    // Declared before the screen and picker, so it is still alive for as long as they hold a
    // pointer to it.
    struct Delegate : UIDocumentPickerDelegate {
        UIViewController* host = nullptr;
        std::vector<std::string> picked;
        bool closedFirst = false;
        void didPickDocumentsAtURLs(UIDocumentPickerViewController&,
                                    const std::vector<std::string>& urls) override {
            picked = urls;
            // Recorded during the callback, since a check after the pick could not tell which came
            // first.
            closedFirst = host->presentedViewController() == nullptr;
        }
    } delegate;
    Screen screen;
    delegate.host = screen.navigation.get();
    auto picker = std::make_shared<UIDocumentPickerViewController>(
        std::vector<std::string>{"com.apple.property-list"}, UIDocumentPickerMode::Import);
    picker->setDelegate(&delegate);
    screen.root->presentViewController(picker, true);
    picker->userPickDocuments({"file:///var/mobile/Documents/a.plist"});
    EXPECT_EQ(delegate.picked, std::vector<std::string>{"file:///var/mobile/Documents/a.plist"});
    EXPECT_TRUE(delegate.closedFirst);
}

TEST(TraitCollection, ChangeReachesShownControllersAndViewsOnceAndCoveredOnesOnReturn) {
    Screen screen;
    auto view = std::make_shared<LoggingView>(screen.log);
    screen.root->view()->addSubview(view);
    auto pushed = std::make_shared<LoggingController>("pushed", screen.log);
    screen.navigation->pushViewController(pushed, false);
    screen.log.clear();

    screen.window->setTraitCollection(UITraitCollection(UIUserInterfaceStyle::Dark));
    // Setting the same style again must add nothing, so the log below still has one entry. Root
    // and its view are covered by pushed and stay silent for now.
    screen.window->setTraitCollection(UITraitCollection(UIUserInterfaceStyle::Dark));
    EXPECT_EQ(screen.log, Log{"pushed.traits 1->2"});
    EXPECT_EQ(pushed->traitCollection().userInterfaceStyle(), UIUserInterfaceStyle::Dark);

    screen.log.clear();
    screen.navigation->popViewControllerAnimated(false);
    // The covered root learns of the change before it appears again, and so does its view.
    EXPECT_EQ(screen.log, (Log{"pushed.viewWillDisappear", "root.traits 1->2", "root.viewWillAppear",
                               "view.traits", "pushed.viewDidDisappear", "root.viewDidAppear"}));
}

TEST(Application, KeyWindowAndOpeningAddresses) {
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), window);
    EXPECT_TRUE(window->isKeyWindow());

    auto& application = UIApplication::sharedApplication();
    EXPECT_TRUE(application.canOpenURL("https://example.org"));
    EXPECT_FALSE(application.canOpenURL("twitter://user?screen_name=x"));
    application.setOpenableURLSchemes({"twitter", "http", "https"});
    // Schemes are compared without regard to case, so the upper-case form matches the "twitter"
    // entry.
    EXPECT_TRUE(application.canOpenURL("TWITTER://user"));
    // The application object is shared, so the twitter scheme is taken out again for later tests.
    application.setOpenableURLSchemes({"http", "https"});
}

TEST(ViewGeometry, RectanglesConvertBetweenViewsAndTheWindow) {
    auto window = std::make_shared<UIWindow>(CGRect(0, 0, 400, 800));
    auto outer = std::make_shared<UIView>(CGRect(10, 100, 300, 300));
    auto inner = std::make_shared<UIView>(CGRect(5, 20, 50, 50));
    auto other = std::make_shared<UIView>(CGRect(200, 300, 10, 10));
    window->addSubview(outer);
    outer->addSubview(inner);
    window->addSubview(other);
    // A null target means window coordinates. The origins add up, x = 1 + 5 + 10 = 16 and y = 2 +
    // 20 + 100 = 122, and the size is unchanged.
    EXPECT_EQ(inner->convertRect({1, 2, 3, 4}, nullptr), CGRect(16, 122, 3, 4));
    // Goes through the window and subtracts the target's origin: 16 - 200 = -184 and 122 - 300 =
    // -178. Negative results are valid.
    EXPECT_EQ(inner->convertRect({1, 2, 0, 0}, other.get()), CGRect(-184, -178, 0, 0));
    EXPECT_EQ(inner->convertRect({1, 2, 0, 0}, inner.get()), CGRect(1, 2, 0, 0));
    EXPECT_EQ(window->convertRect({7, 8, 0, 0}, nullptr), CGRect(7, 8, 0, 0));
}

TEST(WindowChangeCounter, VisibleChangesBumpIt) {
    auto controller = std::make_shared<UIViewController>();
    // The counter is static and other tests move it too, so only differences from a stored value
    // mean anything.
    const auto before = UIWindow::changeCount();
    controller->navigationItem().setTitle("Velmo");
    EXPECT_GT(UIWindow::changeCount(), before);
    const auto after = UIWindow::changeCount();
    // Setting an equal title is no visible change and must leave the counter where it was.
    controller->navigationItem().setTitle("Velmo");
    EXPECT_EQ(UIWindow::changeCount(), after);
}

} // namespace
