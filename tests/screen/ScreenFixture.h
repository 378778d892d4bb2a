#pragma once

#include "app/MainViewController.h"
#include "app/SceneMixFlow.h"
#include "app/VoiceTransformer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioInput.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/ScriptedAudioInput.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The recorder screen in a navigation controller in the key window, on the
// manual clock, with a 440-Hz tone as the microphone.
class ScreenTest : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        media::AudioInput::setDefaultInput(media::ScriptedAudioInput::sine(440, 0.5, 44100, 2));
        window = ui::Window::makeFullScreen();
        screen = MainViewController::create();
        nav = ui::NavigationController::make(screen);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        ASSERT_TRUE(screen->view());
        ASSERT_EQ(screen->nibError(), "");
        ui::ToastView::clearLog();
    }
    void TearDown() override { settle(); }

    static void advance(double s) { core::RunLoop::main().advance(s); }
    static std::string localized(const std::string& key) {
        return core::Bundle::mainBundle().localizedString(key);
    }
    static std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const auto& t : ui::ToastView::log())
            out.push_back(t.text);
        return out;
    }
    // Waits until no worker or mix runs and their main-queue steps are done.
    static void settle() {
        auto& loop = core::RunLoop::main();
        ASSERT_TRUE(loop.runUntil(
            [] { return VoiceTransformer::running() == 0 && !SceneMixFlow::shared().isMixing(); }, 120));
        loop.advance(0.5);
    }
    // Holds the record button for `seconds`, lets go and lets the recorder close its file.
    void record(double seconds) {
        ASSERT_TRUE(driver.press(screen->startRecordButton, seconds));
        waitForRecorder();
    }
    // The stop reaches the recorder through a queue thread and takes 0.1 s
    // on the clock, which moves only once the thread's work has landed.
    void waitForRecorder() {
        auto& loop = core::RunLoop::main();
        for (int i = 0; i < 200 && screen->isWaitingForRecorder(); ++i) {
            ASSERT_TRUE(loop.settle(60));
            if (screen->isWaitingForRecorder()) loop.advance(0.02);
        }
        ASSERT_FALSE(screen->isWaitingForRecorder());
    }
    void select(int k) {
        screen->changeRecordVoiceAction(k);
        advance(0.5);
    }
    std::vector<std::string> playedLabels() const {
        std::vector<std::string> out;
        for (const auto& p : media::AudioPlayer::playLog())
            out.push_back(p.label);
        return out;
    }

    testsupport::TempHome home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MainViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
    ui::TouchDriver driver;
};
