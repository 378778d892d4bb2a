/*
 * Registers a post-finished handler with every feedback screen: a failed post shows an OK-only
 * alert, and a successful one asks for the once-ever award of 20 points under "badAssessTime".
 */
#include "app/FeedbackPostHook.h"

#include "app/CommentSlove.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/ui/AlertView.h"

void FeedbackPostHook::install() {
    services::FeedbackScreen::setPostDidFinishHook(&feedbackPostDidFinish);
}

void FeedbackPostHook::feedbackPostDidFinish(services::FeedbackScreen& /*screen*/,
                                             const std::optional<services::FeedbackError>& error) {
    if (error)
        ui::AlertView::make("发送失败!", "", {}, std::string("OK"))->show();
    else
        CommentSlove::sloveScroesWithAssessAndMarks("badAssessTime", 20);
    // The screen refreshes its own text field afterwards.
}
