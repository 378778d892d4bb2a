// Times the first-launch installation of the bundle's seven voice packs:
// copying the index, covers and archives, unpacking and rewriting.
#include "app/FileManagerInstance.h"
#include "bench/BenchSetup.h"
#include "platform/core/Bundle.h"
#include "platform/core/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

bool bundleHasPacks() {
    const core::Bundle& bundle = core::Bundle::mainBundle();
    if (!bundle.pathForResource("voice_pkgs.json")) return false;
    for (int n = 1; n <= FileManagerInstance::kPackCount; ++n)
        if (!bundle.pathForResource(std::to_string(n) + ".zip")) return false;
    return true;
}

// A temporary folder for the run, or empty after marking the run skipped.
std::string folderForRun(benchmark::State& state) {
    if (!bundleHasPacks()) {
        state.SkipWithError("the bundle's voice-pack archives are absent");
        return {};
    }
    std::string folder = bench::temporaryFolder("velnorit-bench");
    if (folder.empty()) state.SkipWithError("no temporary folder");
    return folder;
}

void BM_FirstLaunchInstall(benchmark::State& state) {
    fs::path root = folderForRun(state);
    if (root.empty()) return;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path home = root / std::to_string(run++);
        core::Paths::setHome(home);
        core::Paths::ensureStandardFolders();
        state.ResumeTiming();

        FileManagerInstance().preLoad();

        state.PauseTiming();
        fs::remove_all(home);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLaunchInstall)->Unit(benchmark::kMillisecond);

// A later launch: no copy and no unpacking, only the two rewrites.
void BM_LaterLaunch(benchmark::State& state) {
    std::string home = folderForRun(state);
    if (home.empty()) return;
    core::Paths::setHome(home);
    core::Paths::ensureStandardFolders();
    FileManagerInstance().preLoad();
    for (auto _ : state)
        FileManagerInstance().preLoad();
}
BENCHMARK(BM_LaterLaunch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
