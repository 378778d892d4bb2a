// Times drawing one whole frame of the recorder screen and of the library
// screen into a kept 640x1136 picture (a 320x568 screen at scale 2), as the
// window host does when everything changed, and the recorder's frames at
// rest, where only its preset animation changes; no PNG encoding.
#include "app/FileManagerInstance.h"
#include "app/FunnySoundViewController.h"
#include "app/MainViewController.h"
#include "bench/BenchSetup.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One screen shown full-screen in the key window, on the manual clock, in a
// fresh home; the frame animation and banner have had time to start.
class ShownScreen {
  public:
    explicit ShownScreen(const std::shared_ptr<ui::ViewController>& screen) {
        window_ = ui::Window::makeFullScreen();
        nav_ = ui::NavigationController::make(screen);
        nav_->setNavigationBarHidden(true);
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        core::RunLoop::main().advance(3);
    }

  private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> nav_;
};

bool prepare(benchmark::State& state) {
    static bool ready = false;
    if (ready) return true;
    std::string home = bench::temporaryFolder("velnorit-frame");
    if (home.empty()) {
        state.SkipWithError("no temporary folder");
        return false;
    }
    core::ManualClock::install();
    core::Paths::setHome(home);
    core::Paths::ensureStandardFolders();
    ready = true;
    return true;
}

void drawFrames(benchmark::State& state, const std::shared_ptr<ui::ViewController>& screen) {
    ShownScreen shown(screen);
    auto picture = render::Renderer::screenSurface();
    const std::vector<render::PixelRect> whole = {{0, 0, picture.width(), picture.height()}};
    for (auto _ : state) {
        render::Renderer::renderScreen(picture, whole);
        benchmark::DoNotOptimize(picture.data());
        // The next frame of the animations.
        state.PauseTiming();
        core::RunLoop::main().advance(1.0 / 60);
        state.ResumeTiming();
    }
    state.counters["width"] = picture.width();
    state.counters["height"] = picture.height();
    ui::Application::reset();
}

void BM_RecorderScreenFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    drawFrames(state, MainViewController::create());
}
BENCHMARK(BM_RecorderScreenFrame)->Unit(benchmark::kMillisecond);

// A frame at rest: what changed is recorded and drawn, once per step of the
// preset animation.
void BM_RecorderScreenAtRest(benchmark::State& state) {
    if (!prepare(state)) return;
    ShownScreen shown(MainViewController::create());
    auto picture = render::Renderer::renderScreen();
    auto last = render::Renderer::recordScreen();
    long pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core::RunLoop::main().advance(0.12);
        state.ResumeTiming();
        auto now = render::Renderer::recordScreen();
        auto areas = last.changesTo(now);
        render::Renderer::renderScreen(picture, areas);
        benchmark::DoNotOptimize(picture.data());
        last = std::move(now);
        for (const auto& a : areas)
            pixels += a.area();
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
    ui::Application::reset();
}
BENCHMARK(BM_RecorderScreenAtRest)->Unit(benchmark::kMillisecond);

void BM_LibraryScreenFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    // The bundle's voice packs, installed as at the first launch.
    FileManagerInstance::shareInstance();
    drawFrames(state, FunnySoundViewController::make());
}
BENCHMARK(BM_LibraryScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
