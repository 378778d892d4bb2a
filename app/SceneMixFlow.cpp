/*
 * Runs one scene mix at a time for the whole process. mixWithScene starts a request or parks it as
 * the single waiting one, and run hands it to the mixer. finished, always on the main queue,
 * either starts the waiting request or reports the last one and releases every whenIdle caller.
 * running_ stays set from run until finished, which is what makes isMixing and whenIdle hold off.
 */
#include "app/SceneMixFlow.h"

#include "ThirdTools/mixSound/ExtAudioFileMixer.h"
#include "app/Localized.h"
#include "app/VoicePreset.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"

SceneMixFlow& SceneMixFlow::shared() {
    // Never destroyed: a mix finishing at exit may still post to it.
    static SceneMixFlow* flow = new SceneMixFlow();
    return *flow;
}

std::string SceneMixFlow::mixPath() {
    return (core::Paths::documents() / "Mix.caf").string();
}

std::string SceneMixFlow::scenePath(int k) {
    if (!VoicePreset::isScene(k)) return {};
    // Scene presets start at 8, so k = 10 reads entry 2 of bgArray.
    auto path = core::Bundle::mainBundle().pathForResource(VoicePreset::bgArray()[size_t(k - 8)]);
    return path ? path->string() : std::string();
}

void SceneMixFlow::mixSound(int k, const std::string& recordPath, Client client) {
    mixWithScene(scenePath(k), recordPath, std::move(client));
}

void SceneMixFlow::mixWithScene(const std::string& scenePath, const std::string& recordPath, Client client) {
    // The indicator shows even when the request only waits.
    if (client.showActivity) client.showActivity(Localized::text("IsTurning"));
    Request request{scenePath, recordPath, std::move(client)};
    if (running_)
        waiting_ = std::move(request); // the newest request wins
    else
        run(std::move(request));
}

void SceneMixFlow::whenIdle(std::function<void(bool)> then) {
    if (!then) return;
    if (running_)
        idleWaiters_.push_back(std::move(then));
    else
        then(lastMixReady_);
}

void SceneMixFlow::run(Request request) {
    running_ = std::move(request);
    const Request& r = *running_;
    if (r.scene.empty()) {
        // Posted rather than called, so the callbacks still come after mixWithScene returns, as
        // for a real mix. A status of kNoSceneSound takes the failure path.
        core::Queue::main()->async([] { shared().finished(kNoSceneSound); });
        return;
    }
    core::Files::createFolder(core::Paths::documents());
    // The slice runs one second past the recording's whole seconds.
    const int d = ExtAudioFileMixer::returnAudioTime(r.recording);
    ExtAudioFileMixer::gettimeAndBackMuiscFilePathAndToSaveFilePathAndEndTime(
        r.recording, r.scene, mixPath(), float(d + 1),
        [](int32_t status) { core::Queue::main()->async([status] { shared().finished(status); }); });
}

void SceneMixFlow::finished(int32_t status) {
    if (!running_) return;
    Request done = std::move(*running_);
    running_.reset();
    if (waiting_) {
        // Overtaken: this mix is not played; the newest request runs now.
        Request next = std::move(*waiting_);
        waiting_.reset();
        // Idle waiters are not called here; they stay queued until the newest request finishes.
        run(std::move(next));
        return;
    }
    lastMixReady_ = status == 0;
    if (lastMixReady_) {
        if (done.client.play) done.client.play(mixPath());
    } else {
        if (done.client.removeActivity) done.client.removeActivity();
        if (done.client.failed) done.client.failed(status);
    }
    // Moved out first, so a waiter that starts another mix or waits again lands in a fresh list,
    // not in this loop.
    auto waiters = std::move(idleWaiters_);
    idleWaiters_.clear();
    for (auto& w : waiters)
        w(lastMixReady_);
}
