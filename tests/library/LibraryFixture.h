#pragma once

#include "TolvekSDK/TolvekSDK.h"
#include "app/FileManagerInstance.h"
#include "app/FunnyContentCell.h"
#include "app/FunnyLIstCell.h"
#include "app/FunnySoundViewController.h"
#include "app/RecentVoices.h"
#include "app/SavedRecording.h"
#include "app/VideoUnlockCounter.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/AdMediationService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDriver.h"
#include "tests/sdk/RecordingModule.h"
#include "tests/send/SendFixture.h"
#include "tools/servers/SdkServerStandIn.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

// The library screen on a navigation stack in the key window, on the manual
// clock, with the bundle's seven packs installed, the messengers, the file
// server and the SDK server stand-ins, and a stand-in video module that keeps
// the completion the screen hands it.
class LibraryTest : public SendTest {
  protected:
    void SetUp() override {
        SendTest::SetUp();
        sdkServer.install();
        video.registerAs("TolvekSDKVideoExtend", "defaultExtend",
                         {"setTitleString", "showVideoAdBtnWithViewWithCompletionHandler",
                          "changeAdTouchPosition", "hideVideoAdBtn"});
        services::AdMediationService::shared().reset();
        services::AdMediationService::shared().setBannerFillDelay(std::nullopt);
        media::AudioPlayer::clearPlayLog();
        store = FileManagerInstance::shareInstance();
        core::Files::createFolder(SavedRecording::folder());
    }
    void TearDown() override {
        advance(1);
        // The SDK's start-up fetches ask the main queue for the screen's
        // state: run it until they end, while their servers are still up.
        EXPECT_TRUE(core::RunLoop::main().settle(20));
    }

    // A new library screen pushed over a plain root, with the unlock counter set.
    std::shared_ptr<FunnySoundViewController> open(int64_t counter = 0) {
        VideoUnlockCounter::store(counter);
        if (!nav) {
            root = std::make_shared<ui::ViewController>();
            nav = ui::NavigationController::make(root);
            nav->setNavigationBarHidden(true);
            window->setRootViewController(nav);
        }
        auto screen = FunnySoundViewController::make();
        nav->pushViewController(screen, false);
        advance(0.1);
        EXPECT_EQ(screen->nibError(), "");
        return screen;
    }
    // Takes the screen off the stack.
    void close() {
        nav->popToRootViewControllerAnimated(false);
        advance(0.1);
    }

    static std::vector<std::string> leftTitles(FunnySoundViewController& screen) {
        std::vector<std::string> titles;
        auto& table = *screen.listTableView;
        for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<FunnyLIstCell>(table.cellForRowAtIndexPath({0, r}));
            titles.push_back(cell ? cell->listTitleText->text() : "<no cell>");
        }
        return titles;
    }
    // The voice row `row`, scrolled into view. A missing row throws: the
    // test fails with its name, and the program's other tests still run.
    static std::shared_ptr<FunnyContentCell> contentCell(FunnySoundViewController& screen, int row) {
        screen.contentTableView->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, false);
        auto cell = std::dynamic_pointer_cast<FunnyContentCell>(
            screen.contentTableView->cellForRowAtIndexPath({0, row}));
        if (!cell) throw std::runtime_error("no voice row " + std::to_string(row));
        return cell;
    }
    static std::string backgroundName(const std::shared_ptr<ui::Button>& button) {
        auto image = button->backgroundImageForState(ui::ControlState::Normal);
        return image ? image->name() : "";
    }
    // Taps left-list row `row` as the user does.
    void selectRow(FunnySoundViewController& screen, int row) {
        auto cell =
            std::dynamic_pointer_cast<FunnyLIstCell>(screen.listTableView->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell->listImageButton));
        advance(0.5);
    }

    // The completion the screen gave the video module last.
    TolvekSDKVideoCompletion lastVideoCompletion() const {
        auto calls = video.calls();
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].rfind("showVideoAdBtnWithViewWithCompletionHandler", 0) == 0) {
                auto args = video.argsOf(i);
                if (auto* block = args.at(1).blockAs<TolvekSDKVideoCompletion>()) return *block;
            }
        return nullptr;
    }
    // Titles the screen gave the video button, in order.
    std::vector<std::string> videoTitles() const {
        std::vector<std::string> titles;
        auto calls = video.calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind("setTitleString", 0) == 0)
                titles.push_back(video.argsOf(i).at(0).data.get<std::string>());
        return titles;
    }

    // A saved recording's file in SaveRecorders.
    std::string writeSaved(const std::string& name, double seconds = 0.3) {
        return writeVoice(SavedRecording::folder() / name, seconds);
    }
    // The voices of installed pack n.
    nlohmann::json packVoices(int n) const {
        return nlohmann::json::parse(
            core::Files::read(store->getsubIndexFilePathByID(n)).value_or("[]"))[0]["voices"];
    }
    static std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& t : ui::ToastView::log())
            out.push_back(t.text);
        return out;
    }

    standins::SdkServerStandIn sdkServer;
    RecordingModule video;
    std::shared_ptr<FileManagerInstance> store;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
    ui::TouchDriver driver;
};
