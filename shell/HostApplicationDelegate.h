#pragma once

#include "platform/services/MessengerDelegate.h"
#include "platform/ui/Application.h"

#include <functional>
#include <string>

// Stands in for the app's own delegate while it has none: registers the
// messengers with the application ids from the settings, takes the URLs they
// answer with and tells their results.
class HostApplicationDelegate : public ui::ApplicationDelegate, public services::MessengerDelegate {
  public:
    using Sink = std::function<void(const std::string& line)>;
    explicit HostApplicationDelegate(Sink sink) : sink_(std::move(sink)) {}

    bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& options) override;
    bool applicationHandleOpenURL(const std::string& url) override;
    void onMessengerResponse(const services::MessengerResponse& response) override;

  private:
    Sink sink_;
};
