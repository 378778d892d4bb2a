// Times one scene mix of a 60-second stereo recording with a scene sound of
// the bundle: the cut of the background to 61 s as M4A and the mix into CAF at
// 11025 Hz, then the mix step alone.
#include "ThirdTools/mixSound/ExtAudioFileMixer.h"
#include "app/SceneMixFlow.h"
#include "bench/BenchSetup.h"
#include "platform/core/Paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace {

// A temporary app home with a 60-s 44.1 kHz stereo recording, made once.
const std::string& minuteRecording() {
    static const std::string path = [] {
        std::string folder = bench::temporaryFolder("velnorit-mix-bench");
        if (folder.empty()) return std::string();
        core::Paths::setHome(folder);
        core::Paths::ensureStandardFolders();
        std::string p = (fs::path(folder) / "tempRecordAudio.wav").string();
        return bench::writeMinuteWav(p, 9000, 0.029) ? p : std::string();
    }();
    return path;
}

void BM_SceneMixOfAMinute(benchmark::State& state) {
    const std::string rec = minuteRecording();
    const std::string scene = SceneMixFlow::scenePath(8);
    if (rec.empty() || scene.empty()) {
        state.SkipWithError("no recording or scene sound");
        return;
    }
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        int32_t status = -1;
        ExtAudioFileMixer::gettimeAndBackMuiscFilePathAndToSaveFilePathAndEndTime(
            rec, scene, SceneMixFlow::mixPath(), 61.0f, [&](int32_t st) {
                std::lock_guard lock(m);
                status = st;
                done = true;
                cv.notify_one();
            });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
        if (status != 0) state.SkipWithError("mix failed");
    }
}
BENCHMARK(BM_SceneMixOfAMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixStepOfAMinute(benchmark::State& state) {
    const std::string rec = minuteRecording();
    const std::string slice = ExtAudioFileMixer::slicePath();
    if (rec.empty() || !fs::exists(slice)) {
        state.SkipWithError("run after the scene mix, which cuts the slice");
        return;
    }
    for (auto _ : state) {
        if (ExtAudioFileMixer::mixAudioAndAudioToFilePreferedSampleRate(rec, slice, SceneMixFlow::mixPath(),
                                                                        11025) != 0)
            state.SkipWithError("mix failed");
    }
}
BENCHMARK(BM_MixStepOfAMinute)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
