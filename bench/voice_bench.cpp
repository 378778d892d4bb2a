// Time of the app's save path for a 60-second recording against the bare
// libraries doing the same work in memory, and the process's peak memory.

#include "app/PcmFile.h"
#include "app/SavedRecording.h"
#include "app/SloveRecord.h"
#include "app/VoicePreset.h"
#include "app/VoiceTransformer.h"
#include "app/WavHeader.h"
#include "bench/BenchSetup.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"

#include <benchmark/benchmark.h>
#include <lame/lame.h>
#include <soundtouch/SoundTouch.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 60.0;

std::filesystem::path gHome;
std::string gRecording;
std::map<int, std::pair<double, double>> gResults; // fastest app and library run, by preset
double gAppPeak = 0;                               // ru_maxrss after the app's runs
double gStartPeak = 0;                             // ru_maxrss before any work (libraries loaded)

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A voice-like recording: a gliding tone with two overtones, stereo, written
// as the recorder's file. Written in slices so that it costs no memory.
void makeRecording() {
    gHome = bench::temporaryFolder("voice-bench");
    core::Paths::setHome(gHome);
    core::Paths::ensureStandardFolders();
    for (const char* f : {"Recorders", "SaveRecorders", "Mp3Recorders"})
        core::Files::createFolder(core::Paths::caches() / f);
    gRecording = (core::Paths::caches() / "Recorders" / "tempRecordAudio.wav").string();
    const size_t frames = size_t(kSeconds * kRate);
    auto header = makeWavHeader(uint32_t(frames * 4), 2, kRate, 16);
    FILE* f = std::fopen(gRecording.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    double phase = 0;
    std::vector<int16_t> slice;
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / kRate;
        phase += 2 * M_PI * (180 + 120 * std::sin(2 * M_PI * 0.25 * t)) / kRate;
        double v = 0.5 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        auto s = int16_t(std::lrint(v * 32767 * 0.8));
        slice.push_back(s);
        slice.push_back(s);
        if (slice.size() >= 65536 || i + 1 == frames) {
            std::fwrite(slice.data(), 2, slice.size(), f);
            slice.clear();
        }
    }
    std::fclose(f);
}

// (a) The save worker: transform to "upLoad.wav", encode, copy under the saved name.
double runAppSavePath(VoiceTransformer& transformer, const TransformJob& job) {
    auto start = std::chrono::steady_clock::now();
    transformer.beforeUPLoadChangeRecord(job);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    while (core::RunLoop::main().runOnce()) {
    }
    core::Files::remove(SavedRecording::folder());
    core::Files::createFolder(SavedRecording::folder());
    return seconds;
}

// (b) The same work done by the bare libraries in memory.
double runLibrariesInMemory(const std::vector<int16_t>& input, const TransformSettings& s) {
    const size_t frames = input.size() / 2;
    auto start = std::chrono::steady_clock::now();
    soundtouch::SoundTouch st;
    st.setSampleRate(kRate);
    st.setChannels(2);
    st.setTempoChange(s.speed);
    st.setPitchSemiTones(s.tone);
    st.setRateChange(s.zheng);
    st.setSetting(SETTING_SEQUENCE_MS, 40);
    st.setSetting(SETTING_SEEKWINDOW_MS, 32);
    st.setSetting(SETTING_OVERLAP_MS, 16);
    constexpr size_t block = 4096;
    std::vector<float> in(block * 2), got(block * 2);
    std::vector<int16_t> out;
    out.reserve(size_t(double(frames) / (1 + s.speed / 100)) * 2 + 4 * block);
    auto drain = [&] {
        while (unsigned n = st.receiveSamples(got.data(), block))
            for (unsigned i = 0; i < n * 2; ++i)
                out.push_back(int16_t(std::clamp(std::lrintf(got[i] * 32768.0f), -32768L, 32767L)));
    };
    for (size_t done = 0; done < frames; done += block) {
        size_t n = std::min(block, frames - done);
        for (size_t i = 0; i < n * 2; ++i)
            in[i] = input[done * 2 + i] * (1.0f / 32768.0f);
        st.putSamples(in.data(), unsigned(n));
        drain();
    }
    st.flush();
    drain();

    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_VBR_mean_bitrate_kbps(lame, 24);
    lame_set_VBR_max_bitrate_kbps(lame, 36);
    lame_set_VBR_min_bitrate_kbps(lame, 8);
    lame_init_params(lame);
    std::vector<unsigned char> mp3(out.size() / 2 * 5 / 4 + 7200);
    size_t at = 0;
    for (size_t done = 0; done < out.size() / 2; done += 8192) {
        int n = int(std::min<size_t>(8192, out.size() / 2 - done));
        at += size_t(lame_encode_buffer_interleaved(lame, out.data() + done * 2, n, mp3.data() + at,
                                                    int(mp3.size() - at)));
    }
    at += size_t(lame_encode_flush(lame, mp3.data() + at, int(mp3.size() - at)));
    lame_close(lame);
    benchmark::DoNotOptimize(at);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TransformJob saveJob(int preset) {
    TransformJob job;
    job.recordURL = gRecording;
    job.settings = VoicePreset::storedSettings(preset);
    job.kingOfVoice = preset;
    return job;
}

// The app's path alone first, so that its peak memory is measured before the baseline ran.
void BM_AppSavePath(benchmark::State& state) {
    auto transformer = VoiceTransformer::create({});
    auto job = saveJob(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(runAppSavePath(*transformer, job));
    gAppPeak = peakMegabytes();
    state.counters["peak_MB"] = gAppPeak;
}

// (a) and (b) in turns, so that a slower or busier moment of the machine
// falls on both; the ratio is taken of each side's fastest run.
void BM_AppAgainstLibraries(benchmark::State& state) {
    const int k = int(state.range(0));
    auto transformer = VoiceTransformer::create({});
    auto job = saveJob(k);
    auto layout = PcmFile::probe(gRecording).value();
    std::vector<int16_t> input(layout.dataLength / 2);
    std::ifstream in(gRecording, std::ios::binary);
    in.seekg(std::streamoff(layout.dataOffset));
    in.read(reinterpret_cast<char*>(input.data()), std::streamsize(input.size() * 2));
    double bestApp = 1e9, bestLib = 1e9;
    for (auto _ : state) {
        double lib = runLibrariesInMemory(input, job.settings);
        double app = runAppSavePath(*transformer, job);
        bestApp = std::min(bestApp, app);
        bestLib = std::min(bestLib, lib);
        state.SetIterationTime(app + lib);
    }
    state.counters["app_s"] = bestApp;
    state.counters["lib_s"] = bestLib;
    state.counters["ratio"] = bestApp / bestLib;
    gResults[k] = {bestApp, bestLib};
}

} // namespace

BENCHMARK(BM_AppSavePath)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppAgainstLibraries)
    ->Arg(3)
    ->Arg(6)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    gStartPeak = peakMegabytes();
    makeRecording();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [k, r] : gResults)
        std::printf("preset %d: app save path %.3f s, bare libraries %.3f s, ratio %.3f (fastest of each)\n",
                    k, r.first, r.second, r.first / r.second);
    // The app's path runs alone first: its peak is the process's before the baseline ran.
    std::printf(
        "peak memory (ru_maxrss): at start %.1f MB, app save path %.1f MB (+%.1f), whole run %.1f MB\n",
        gStartPeak, gAppPeak, gAppPeak - gStartPeak, peakMegabytes());
    return 0;
}
