#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The scene-preset mix of the recorder screen, apart from the screen: cuts the
// preset's background sound to the recording's length plus one second, mixes
// it under the recording into "Mix.caf" and hands the finished file back to be
// played.
//
// Every mix shares "getName.m4a" and "Mix.caf", so one mix runs at a time for
// the whole process. A request made while a mix runs waits; a newer request
// replaces a waiting one, and a mix overtaken by a newer request is never
// played. Playback is asked for only when the mix it belongs to is complete.
//
// Main thread only; every callback comes on the main thread. A screen gives
// callbacks that hold it weakly, since a mix may outlive it.
class SceneMixFlow {
  public:
    struct Client {
        std::function<void(const std::string& text)> showActivity; // the localized "IsTurning"
        // The finished mix to play (the screen's listenRecord, which also
        // removes the activity indicator).
        std::function<void(const std::string& path)> play;
        // A failed mix: the indicator goes and nothing plays.
        std::function<void()> removeActivity;
        std::function<void(int32_t status)> failed;
    };

    static constexpr int32_t kNoSceneSound = -43;

    static SceneMixFlow& shared();

    // Mixes the recording at `recordPath` under the sound of scene preset k (8-13).
    void mixSound(int k, const std::string& recordPath, Client client);
    // The same with the background sound given by path.
    void mixWithScene(const std::string& scenePath, const std::string& recordPath, Client client);

    // True while a mix runs or waits.
    bool isMixing() const { return running_.has_value(); }
    // Calls `then` once no mix runs or waits (at once when idle), with whether
    // the last mix succeeded, i.e. "Mix.caf" holds the newest request's mix.
    // Save and send read "Mix.caf" through this.
    void whenIdle(std::function<void(bool mixReady)> then);

    // "Mix.caf" in the Documents folder.
    static std::string mixPath();
    // The bundle path of scene preset k's background sound; "" when k is no
    // scene preset or its sound is missing.
    static std::string scenePath(int k);

  private:
    struct Request {
        std::string scene, recording;
        Client client;
    };

    SceneMixFlow() = default;
    void run(Request request);
    void finished(int32_t status);

    std::optional<Request> running_, waiting_;
    bool lastMixReady_ = false;
    std::vector<std::function<void(bool)>> idleWaiters_;
};
