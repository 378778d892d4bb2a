// A hostile SDK server's wall: every entry a different address of a
// 4096 x 4096 picture, of one format or of every format in turn. Times the
// start-up (fetches and the wall's picture cache) and the wall's open until
// every tile is shown, and reports the longest main-queue task and the peak
// memory of each; and the CPU the picture cache's build takes for a long
// list. One run per process, picked by entries and format (the format's
// number in PictureFormats::all(), or one past the last for the mix):
//   wall_bench --benchmark_filter='BM_WallOfLargePictures/60/0/'
//   wall_bench --benchmark_filter='BM_WallOfLargePictures/60/12/'
//   wall_bench --benchmark_filter=BM_WallCacheOfLongList
#include "TolvekSDK/TolvekSDK.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "bench/BenchSetup.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PictureFormats.h"
#include "tools/servers/StandInServers.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <utility>

namespace {

using standins::ImageHostStandIn;
using standins::SdkServerStandIn;
using testsupport::PictureFormats;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

size_t tileCount(const std::shared_ptr<ui::View>& wall) {
    size_t n = 0;
    for (int tag :
         {TolvekSDKNativeRecommendWallView::kGoodRowTag, TolvekSDKNativeRecommendWallView::kHotRowTag})
        if (auto row = wall->viewWithTag(tag)) n += row->subviews().size();
    return n;
}

// The pictures of a run: one format, or every format (`format` one past the last).
std::vector<std::string> picturesOf(size_t format, std::string& label) {
    auto formats = PictureFormats::all();
    if (format < formats.size()) {
        label = PictureFormats::name(formats[format]);
        return {PictureFormats::quarters(formats[format], 4096, 4096)};
    }
    label = "mixed";
    std::vector<std::string> pictures;
    for (auto f : formats)
        pictures.push_back(PictureFormats::quarters(f, 4096, 4096));
    return pictures;
}

// `entries` wall entries: two banners (two pictures each), the rest tiles
// split between the two rows. One run per process: the SDK starts once.
void BM_WallOfLargePictures(benchmark::State& state) {
    const int entries = int(state.range(0));
    std::string label;
    const std::vector<std::string> pictures = picturesOf(size_t(state.range(1)), label);
    state.SetLabel(label);
    static bool ran = false;
    if (std::exchange(ran, true)) {
        state.SkipWithError("one size per process: pick it with --benchmark_filter");
        return;
    }
    std::string home = bench::temporaryFolder("velnorit-wall");
    core::ManualClock::install();
    core::Paths::setHome(home);
    core::Paths::ensureStandardFolders();
    std::atomic<bool> cached{false};
    core::Log::setSink([&cached](core::Log::Level, const std::string& line) {
        if (line.rfind("test result -- ", 0) == 0) cached = true;
    });

    standins::StandInServers servers;
    auto& images = servers.imageHost();
    nlohmann::json list = images.recommendsOfPictures(entries, pictures);
    servers.install();
    servers.sdkServer().succeed(SdkServerStandIn::kRecommends, list);

    auto window = ui::Window::makeFullScreen();
    window->makeKeyAndVisible();
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    TolvekSDKNativeRecommendWallView::registerClass();
    auto& loop = core::RunLoop::main();

    for (auto _ : state) {
        testsupport::resetPeakMemory();
        loop.resetLongestTask();
        double start = now();
        auto sdk = TolvekSDK::defaultSDK();
        if (!loop.runUntil([&] { return cached.load(); }, 600)) {
            state.SkipWithError("the wall cache was not built");
            break;
        }
        state.counters["startup_s"] = now() - start;
        state.counters["startup_longest_task_ms"] = loop.longestTask() * 1000;
        state.counters["startup_peak_MB"] = testsupport::peakMegabytes();

        testsupport::resetPeakMemory();
        loop.resetLongestTask();
        start = now();
        sdk->openNativeReconmendWall();
        auto wall = root->view()->subviews().empty() ? nullptr : root->view()->subviews().back();
        const size_t tiles = size_t(entries - 2);
        if (!wall || !loop.runUntil([&] { return tileCount(wall) == tiles; }, 600)) {
            state.SkipWithError("the wall did not fill");
            break;
        }
        state.counters["open_s"] = now() - start;
        state.counters["open_longest_task_ms"] = loop.longestTask() * 1000;
        state.counters["open_peak_MB"] = testsupport::peakMegabytes();
        size_t bytes = 0;
        for (const auto& picture : pictures)
            bytes += picture.size();
        state.counters["picture_KB"] = double(bytes) / 1024 / double(pictures.size());
    }
    core::Log::setSink(nullptr);
}
BENCHMARK(BM_WallOfLargePictures)
    ->ArgsProduct({{60, 20, 8}, benchmark::CreateDenseRange(0, int(PictureFormats::all().size()), 1)})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The picture cache's build from a list of `entries` items without
// pictures, as at every start: process CPU seconds until its closing line.
void BM_WallCacheOfLongList(benchmark::State& state) {
    std::string home = bench::temporaryFolder("velnorit-wall-list");
    core::ManualClock::install();
    core::Paths::setHome(home);
    core::Paths::ensureStandardFolders();
    std::atomic<int> built{0};
    core::Log::setSink([&built](core::Log::Level, const std::string& line) {
        if (line.rfind("test result -- ", 0) == 0) ++built;
    });
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < int(state.range(0)); ++i)
        list.push_back({{"showName", "App " + std::to_string(i)},
                        {"jumpUrl", "https://apps.example/" + std::to_string(i)},
                        {"category", i % 3}});
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    for (auto _ : state) {
        auto center = std::make_shared<TolvekSDKServerCenter>();
        center->setRecommendWallData(list);
        int before = built;
        double start = cpu();
        TolvekSDKRecommendWallCache::build(*center);
        core::RunLoop::main().runUntil([&] { return built > before; }, 600);
        state.counters["cpu_s"] = cpu() - start;
    }
    core::Log::setSink(nullptr);
}
BENCHMARK(BM_WallCacheOfLongList)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
