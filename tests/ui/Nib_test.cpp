/*
 * Tests NibLoader, which builds a view tree from a JSON layout and wires it to a NibConnections
 * table of named outlets and actions. The layout comes either from a file in the nibs folder next
 * to this source or from a tree given in code. A ViewController declares its outlets and actions
 * in its constructor, and its view is loaded on first access. A load result carries ok(), the
 * root, any extra top-level objects and an error string naming the offending entry. A required
 * outlet missing from the file, an undeclared name used by the file or a malformed entry fails the
 * load, leaving no root.
 */
#include "tests/support/SourceFolder.h"
#include "tests/support/UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

#include <filesystem>

using namespace ui;

namespace {

// Resolved from this source file's folder, so loading does not depend on the working directory.
const std::filesystem::path nibDir = testsupport::sourceFolder(__FILE__) / "nibs";

class SaveScreen : public ViewController {
  public:
    // A non-empty misspelt replaces the save button's outlet name, giving a declaration the file
    // does not match; the default keeps the matching name.
    explicit SaveScreen(std::string misspelt = "") : ViewController("SaveScreen") {
        outlet("titleLabel", &titleLabel);
        outlet(misspelt.empty() ? "saveButton" : misspelt, &saveButton);
        outlet("speedProgress", &speedProgress);
        action("saveAction:", [this] { ++saves; });
        // The slider action receives the sending control and reads its value.
        action("chageNum:", [this](Control& c) { lastValue = static_cast<Slider&>(c).value(); });
        action("goBackAction:", [this] { ++backs; });
    }
    // Records the root's size at load time, showing it already has the screen's size.
    void viewDidLoad() override { sizeAtLoad = view()->bounds().size; }
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Button> saveButton;
    std::shared_ptr<Slider> speedProgress;
    int saves = 0, backs = 0;
    // -1 marks that no slider action has run yet.
    double lastValue = -1;
    Size sizeAtLoad;
};

} // namespace

class NibTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // Set before any screen loads, since a view controller's layout is looked up by name in
        // this folder.
        NibLoader::setSearchDirectory(nibDir);
    }
};

TEST_F(NibTest, LoadingConnectsOutletsAndActions) {
    auto screen = std::make_shared<SaveScreen>();
    window->setRootViewController(screen);
    // An empty nibError means every declared outlet was found and connected.
    EXPECT_EQ(screen->nibError(), "");
    ASSERT_TRUE(screen->saveButton && screen->titleLabel && screen->speedProgress);
    EXPECT_EQ(screen->titleLabel->text(), "录音");
    EXPECT_EQ(screen->titleLabel->font().size, 20);
    EXPECT_EQ(screen->saveButton->tag(), 3);
    EXPECT_EQ(screen->saveButton->titleForState(ControlState::Highlighted), "Saving");
    EXPECT_EQ(screen->saveButton->frame(), Rect(20, 100, 120, 44));

    // Tapping by outlet name and by visible text runs saveAction: and goBackAction: through the
    // connected actions.
    EXPECT_TRUE(driver.tapOutlet("saveButton"));
    EXPECT_TRUE(driver.tapText("Back"));
    EXPECT_EQ(screen->saves, 1);
    EXPECT_EQ(screen->backs, 1);
    // The drag along y 215 reaches the slider wired to chageNum:, and the last reported value is
    // 2.0.
    driver.drag({120, 215}, {220, 215}, 2, 0.1);
    EXPECT_DOUBLE_EQ(screen->lastValue, 2.0);
}

// The layout is drawn for 320 x 568; on a smaller screen its root takes the
// screen's size before the screen's own load runs, and the views with
// resizing rules (a number or a list of names) follow.
TEST_F(NibTest, TheRootTakesTheScreenSizeBeforeTheLoadAndItsViewsFollow) {
    // The screen shrinks before the window is remade, so the new full-screen window and the loaded
    // root take 300 x 480.
    Screen::main().setBounds({0, 0, 300, 480});
    window = Window::makeFullScreen();
    window->makeKeyAndVisible();
    auto screen = std::make_shared<SaveScreen>();
    window->setRootViewController(screen);
    ASSERT_EQ(screen->nibError(), "");
    EXPECT_EQ(screen->sizeAtLoad, (Size{300, 480}));
    // The title keeps 20-point side margins: 20 + 260 + 20 = 300.
    EXPECT_EQ(screen->titleLabel->frame(), Rect(20, 20, 260, 30));
    EXPECT_EQ(screen->saveButton->frame(), Rect(20, 100, 120, 44));
    auto back = driver.viewWithText("Back");
    ASSERT_TRUE(back);
    // Back keeps its right and bottom margins: 300 - 180 - 100 = 20 and 480 - 412 - 44 = 24.
    EXPECT_EQ(back->frame(), Rect(180, 412, 100, 44));
    EXPECT_TRUE(driver.tap(back));
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(NibTest, MismatchedNamesFailTheLoad) {
    // Declared in code but misspelt: the file's outlet is undeclared.
    auto screen = std::make_shared<SaveScreen>("saveButon");
    screen->view();
    // The error names the outlet the file uses, saveButton, and the misspelt outlet stays
    // unconnected.
    EXPECT_NE(screen->nibError().find("saveButton"), std::string::npos) << screen->nibError();
    EXPECT_EQ(screen->saveButton, nullptr);

    struct Case {
        const char* name;
        nlohmann::json tree;
        const char* expect;
    } cases[] = {
        {"misspelt action",
         {{"class", "Button"}, {"actions", {{{"event", "touchUpInside"}, {"selector", "saveActon:"}}}}},
         "saveActon:"},
        {"unknown class", {{"class", "Buton"}}, "Buton"},
        {"unknown event",
         {{"class", "Button"}, {"actions", {{{"event", "tapped"}, {"selector", "a:"}}}}},
         "tapped"},
        {"unknown property", {{"class", "Label"}, {"properties", {{"txet", "x"}}}}, "txet"},
        {"wrong outlet class", {{"class", "Label"}, {"outlet", "button"}}, "button"},
        {"bad frame", {{"frame", {1, 2, 3}}}, "frame"},
        {"unknown resizing rule",
         {{"properties", {{"autoresizingMask", {"flexibleTop"}}}}},
         "autoresizingMask"},
        {"resizing bits out of range", {{"properties", {{"autoresizingMask", 64}}}}, "autoresizingMask"},
    };
    // Each tree loads against a table whose outlet and actions are declared with false, unlike the
    // required declaration below, so only each case's named fault fails the load.
    for (auto& c : cases) {
        NibConnections connections;
        std::shared_ptr<Button> button;
        connections.outlet("button", &button, false);
        connections.action(
            "saveAction:", [] {}, false);
        connections.action(
            "a:", [] {}, false);
        auto result = NibLoader::loadJson(c.tree, connections);
        EXPECT_FALSE(result.ok()) << c.name;
        // A failed load returns no root at all, not a partial tree.
        EXPECT_EQ(result.root, nullptr) << c.name;
        EXPECT_NE(result.error.find(c.expect), std::string::npos) << c.name << ": " << result.error;
    }

    // A required declaration the file lacks.
    NibConnections connections;
    std::shared_ptr<View> missing;
    connections.outlet("recordButton", &missing);
    // The tree lacks recordButton, declared without false, so the load fails and names it.
    auto result = NibLoader::loadJson({{"class", "View"}}, connections);
    EXPECT_NE(result.error.find("recordButton"), std::string::npos);
}

TEST_F(NibTest, RegisteredAppClassesCanBeNamed) {
    struct GifView : View {
        std::string className() const override { return "GifView"; }
    };
    // Registering a factory under a class name lets layouts name this app class beside the
    // built-in ones.
    NibLoader::registerClass("GifView", [] { return std::make_shared<GifView>(); });
    NibConnections connections;
    std::shared_ptr<GifView> gif;
    connections.outlet("pathView", &gif);
    auto result = NibLoader::loadJson({{"class", "GifView"}, {"outlet", "pathView"}}, connections);
    EXPECT_TRUE(result.ok()) << result.error;
    // The outlet receives the same object that became the root.
    EXPECT_EQ(gif, result.root);
}

TEST_F(NibTest, ActionsStopWhenTheOwnerIsGone) {
    int saves = 0;
    auto owner = std::make_shared<int>(0);
    NibConnections connections;
    // Actions wired through this table run only while the owner is alive.
    connections.setOwner(owner);
    connections.action("saveAction:", [&] { ++saves; });
    auto result = NibLoader::load("SaveScreen", connections);
    // The file has outlets this owner does not declare.
    EXPECT_FALSE(result.ok());

    auto tree = nlohmann::json{{"class", "Button"},
                               {"actions", {{{"event", "touchUpInside"}, {"selector", "saveAction:"}}}}};
    result = NibLoader::loadJson(tree, connections);
    ASSERT_TRUE(result.ok()) << result.error;
    auto button = std::static_pointer_cast<Button>(result.root);
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    owner.reset();
    // After the owner is reset the action no longer runs, so saves stays at 1.
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(saves, 1);
}

TEST_F(NibTest, ObjectsBesideTheRootAreConnectedButNotAdded) {
    NibConnections connections;
    std::shared_ptr<View> guide;
    std::shared_ptr<Button> button;
    connections.outlet("guide", &guide);
    connections.outlet("button", &button);
    // Views under objects are built with their own outlets and children connected. They are
    // returned in result.objects rather than being added to the root.
    auto result = NibLoader::loadJson({{"class", "View"},
                                       {"objects",
                                        {{{"class", "View"},
                                          {"outlet", "guide"},
                                          {"children", {{{"class", "Button"}, {"outlet", "button"}}}}}}}},
                                      connections);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_TRUE(guide && button);
    EXPECT_EQ(result.objects, std::vector<std::shared_ptr<View>>{guide});
    EXPECT_EQ(guide->superview(), nullptr);
    EXPECT_TRUE(result.root->subviews().empty());
    EXPECT_EQ(button->superview(), guide);

    // objects must be a list; a string fails with an error naming objects.
    EXPECT_NE(
        NibLoader::loadJson({{"class", "View"}, {"objects", "guide"}}, connections).error.find("objects"),
        std::string::npos);
    auto bad = NibLoader::loadJson({{"class", "View"}, {"objects", {{{"class", "Gide"}}}}}, connections);
    EXPECT_FALSE(bad.ok());
    // A failed object leaves objects empty as well as root.
    EXPECT_TRUE(bad.objects.empty());
}
