#pragma once

#include "platform/services/FeedbackService.h"

#include <optional>

namespace services {
class FeedbackScreen;
}

// The app's hook in the feedback service's screen: a failed post shows
// "发送失败!", the first successful one earns the feedback award.
class FeedbackPostHook {
  public:
    // Installs `feedbackPostDidFinish` in every feedback screen.
    static void install();
    static void feedbackPostDidFinish(services::FeedbackScreen& screen,
                                      const std::optional<services::FeedbackError>& error);
};
