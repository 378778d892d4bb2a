/*
 * Puts the process-wide singletons, registries, caches and hooks that tests touch back to their
 * start-up state, so many tests can share one process. resetProcessState runs five groups in a
 * fixed order: core (run loop, log, notifications, defaults, file faults), then UI, media,
 * services, and last the app and SDK objects. Each group is a private helper with no result. It
 * runs before every test from the test main and again from the fixture constructor, so two runs in
 * a row must leave the same state as one.
 */
#include "tests/support/ProcessState.h"

#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "app/CommentSlove.h"
#include "app/FileManagerInstance.h"
#include "app/FunnySoundViewController.h"
#include "app/PendingSends.h"
#include "app/ShareReward.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/FileFaults.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioInput.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NullAudioOutput.h"
#include "platform/media/SilentAudioInput.h"
#include "platform/render/Renderer.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/StandInLog.h"
#include "platform/services/VideoAdNetworkA.h"
#include "platform/services/VideoAdNetworkB.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchSystem.h"
#include "platform/ui/components/RemoteImageView.h"
#include "platform/ui/components/ToastLog.h"
#include "platform/ui/components/ToastView.h"

#include <memory>

namespace testsupport {

namespace {

void resetCore() {
    // First: what the last test left queued may reach objects reset below.
    core::RunLoop::main().resetForTesting();
    core::Log::reset();
    core::NotificationCenter::defaultCenter().removeAllObservers();
    core::ClassRegistry::shared().reset();
    core::UrlOpener::shared().reset();
    core::Bundle::resetMainBundlePath();
    core::UserDefaults::resetForTesting();
    core::FileFaults::reset();
}

// An unfinished touch from the previous test is cancelled before the application and screen are
// reset, so it ends while what it began under is still in place.
void resetUi() {
    auto& touches = ui::TouchSystem::shared();
    if (touches.isTouching()) touches.touchCancel();
    ui::Application::reset();
    ui::Screen::main().reset();
    ui::Device::current().reset();
    ui::ToastView::reset();
    ui::ToastLog::reset();
    // A text view left focused by an earlier test would keep first-responder status otherwise;
    // when none is focused, nothing happens.
    if (auto field = ui::TextView::firstResponder()) field->resignFirstResponder();
    ui::Image::clearCache();
    ui::RemoteImageView::clearCache();
    // Runs after the image caches are emptied, as the last UI step.
    render::Renderer::install();
}

void resetMedia() {
    media::AudioSession::sharedInstance().reset();
    media::AudioPlayer::clearPlayLog();
    // New instances on each call, so anything a device object kept in one test cannot reach the
    // next.
    media::AudioInput::setDefaultInput(std::make_shared<media::SilentAudioInput>());
    media::AudioOutput::setDefaultOutput(std::make_shared<media::NullAudioOutput>());
}

void resetServices() {
    services::WeChatMessenger::shared().reset();
    services::QQMessenger::shared().reset();
    services::AnalyticsService::shared().reset();
    services::AdMediationService::shared().reset();
    services::ShareSheetService::shared().reset();
    services::FeedbackService::shared().reset();
    // Hooks are cleared by setting them to null, so a handler installed by an earlier test stops
    // being called.
    services::FeedbackScreen::setPostDidFinishHook(nullptr);
    services::StandInLog::clear();
    services::StandInLog::setObserver(nullptr);
    services::VideoAdNetworkA::resetForTesting();
    services::VideoAdNetworkB::resetForTesting();
}

void resetAppAndSdk() {
    FileManagerInstance::resetForTesting();
    TolvekSDK::resetForTesting();
    NSNetOperation::resetForTesting();
    TolvekSDKServerCenter::resetForTesting();
    TolvekSDKVideoExtend::resetForTesting();
    FunnySoundViewController::resetForTesting();
    CommentSlove::setUpdateScroesHandler(nullptr);
    PendingSends::resetForTesting();
    // A plain global flag rather than an object with a reset call; each test starts with it
    // unarmed.
    shareRewardArmed = false;
}

} // namespace

// Core comes first because the run loop is emptied before the objects its queued work may reach
// are reset.
void resetProcessState() {
    resetCore();
    resetUi();
    resetMedia();
    resetServices();
    resetAppAndSdk();
}

} // namespace testsupport
