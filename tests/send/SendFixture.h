#pragma once

#include "app/PendingSends.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ActivityHud.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/MessengerOutbox.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"
#include "tools/servers/FileServerStandIn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Hands the messengers' answer URLs to them, as the application delegate
// will, and keeps what they report; an answer to a send settles the send
// waiting for it, as in the app.
class RoutingDelegate : public ui::ApplicationDelegate, public services::MessengerDelegate {
  public:
    bool applicationHandleOpenURL(const std::string& url) override {
        if (services::WeChatMessenger::shared().routeOpenURL(url, this)) return true;
        return services::QQMessenger::shared().routeOpenURL(url, this);
    }
    void onMessengerResponse(const services::MessengerResponse& r) override {
        PendingSends::answered(r);
        responses.push_back(r);
    }
    void onMessengerRequest(const services::MessengerRequest& r) override { requests.push_back(r); }
    std::vector<services::MessengerResponse> responses;
    std::vector<services::MessengerRequest> requests;
};

// A fresh home with the voice folders, a key window, the manual clock, the
// messengers registered with their outbox in the home, and a loopback file
// server set as the upload address.
class SendTest : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        routing = std::make_shared<RoutingDelegate>();
        ui::Application::shared().setDelegate(routing);
        window = ui::Window::makeFullScreen();
        window->makeKeyAndVisible();
        for (const char* f : {"Recorders", "SaveRecorders", "Mp3Recorders"})
            core::Files::createFolder(core::Paths::caches() / f);
        core::Files::createFolder(core::Paths::documents());
        wechat().reset();
        qq().reset();
        wechat().registerWithAppId("wx0000000000000000");
        qq().registerWithAppId("1000000000");
        wechat().setOutboxFolder(home.path() / "outbox");
        qq().setOutboxFolder(home.path() / "outbox");
        server.install();
        ui::ToastView::clearLog();
    }

    static services::WeChatMessenger& wechat() { return services::WeChatMessenger::shared(); }
    static services::QQMessenger& qq() { return services::QQMessenger::shared(); }

    // Runs the main loop until `done` (uploads answer on the real network).
    bool runUntil(const std::function<bool()>& done, double seconds = 20) {
        return core::RunLoop::main().runUntil(done, seconds);
    }
    void advance(double seconds) { core::RunLoop::main().advance(seconds); }

    std::vector<nlohmann::json> wechatOutbox() const {
        return testsupport::outboxLines(wechat().outboxPath());
    }
    std::vector<nlohmann::json> qqOutbox() const { return testsupport::outboxLines(qq().outboxPath()); }

    // A short voice to send.
    std::string writeVoice(const std::filesystem::path& path, double seconds = 1.0) {
        EXPECT_TRUE(testsupport::writeSineWav(path, 440, 44100, 2, seconds));
        return path.string();
    }

    bool hudShown() const { return !ui::ActivityHud::visibleHuds().empty(); }
    std::shared_ptr<ui::AlertView> topAlert() const {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    testsupport::TempHome home;
    standins::FileServerStandIn server;
    std::shared_ptr<RoutingDelegate> routing;
    std::shared_ptr<ui::Window> window;
};
