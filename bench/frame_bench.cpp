// Times drawing one frame of the recorder screen and of the library screen
// into a 640x1136 picture (a 320x568 screen at scale 2), as the window host
// does for every frame; no PNG encoding.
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
    for (auto _ : state) {
        auto picture = render::Renderer::renderScreen();
        benchmark::DoNotOptimize(picture.data());
        // The next frame of the animations.
        state.PauseTiming();
        core::RunLoop::main().advance(1.0 / 60);
        state.ResumeTiming();
    }
    auto picture = render::Renderer::renderScreen();
    state.counters["width"] = picture.width();
    state.counters["height"] = picture.height();
    ui::Application::reset();
}

void BM_RecorderScreenFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    drawFrames(state, MainViewController::create());
}
BENCHMARK(BM_RecorderScreenFrame)->Unit(benchmark::kMillisecond);

void BM_LibraryScreenFrame(benchmark::State& state) {
    if (!prepare(state)) return;
    // The bundle's voice packs, installed as at the first launch.
    FileManagerInstance::shareInstance();
    drawFrames(state, FunnySoundViewController::make());
}
BENCHMARK(BM_LibraryScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
