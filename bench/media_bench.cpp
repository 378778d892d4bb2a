// Times the media layer on 60-second stereo sound: reading a WAV at the
// mixer's client format, decoding a whole file for playback, and cutting an
// M4A slice.
#include "bench/BenchSetup.h"
#include "platform/media/AssetExport.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioPlayer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 60-s 44.1 kHz stereo WAV made once per process.
const std::string& minuteWav() {
    // The static lambda runs once, on first use; it yields an empty path when the folder or the
    // WAV could not be made.
    static const std::string path = [] {
        std::string folder = bench::temporaryFolder("velnorit-media-bench");
        std::string p = (fs::path(folder) / "minute.wav").string();
        return !folder.empty() && bench::writeMinuteWav(p, 12000, 0.031) ? p : std::string();
    }();
    return path;
}

void BM_ReadMinuteAtMixerFormat(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<media::AudioFile> f;
        // Reads at 11025 Hz stereo; a nonzero status from opening or from setting that format
        // skips the benchmark.
        if (media::AudioFile::openForReading(minuteWav(), f) != 0 || f->setClientFormat(11025, 2) != 0) {
            state.SkipWithError("cannot open the sound");
            return;
        }
        // 4096 samples hold the 2048 stereo frames asked of each read.
        std::vector<int16_t> buf(4096);
        int64_t total = 0;
        // The loop relies on readFrames setting n to the frames it read: total sums them, and the
        // loop ends after a read that returns none.
        for (uint32_t n = 2048; n > 0; total += n) {
            n = 2048;
            f->readFrames(buf.data(), n);
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadMinuteAtMixerFormat)->Unit(benchmark::kMillisecond);

void BM_DecodeMinuteForPlayback(benchmark::State& state) {
    for (auto _ : state) {
        auto player = media::AudioPlayer::createWithContentsOfFile(minuteWav());
        benchmark::DoNotOptimize(player->duration());
    }
}
BENCHMARK(BM_DecodeMinuteForPlayback)->Unit(benchmark::kMillisecond);

void BM_ExportMinuteToM4a(benchmark::State& state) {
    // Every iteration writes its slice beside the WAV, at the same path.
    const std::string out = minuteWav() + ".m4a";
    for (auto _ : state) {
        auto exporter = media::AssetExport::create(minuteWav());
        exporter->setOutputPath(out);
        // The 61 s of the range reach past the 60-s sound's end.
        exporter->setTimeRange(0, 61);
        std::atomic<bool> done{false};
        exporter->exportAsynchronously([&](media::AssetExport::Status) { done = true; });
        // Waits in 1-ms sleeps for the callback, whatever status it reports, so the timing covers
        // the whole asynchronous export.
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
BENCHMARK(BM_ExportMinuteToM4a)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
