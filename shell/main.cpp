#include "platform/core/Bundle.h"
#include "platform/core/Paths.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastView.h"
#include "shell/DemoScreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Options {
    std::string home, resources, screenshot;
    bool headless = false;
};

void usage() {
    std::fprintf(stderr, "usage: velnorit [--home DIR] [--resources DIR] [--headless] [--screenshot FILE]\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--home") {
            if (!value(o.home)) return false;
        } else if (a == "--resources") {
            if (!value(o.resources)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    if (!options.home.empty()) core::Paths::setHome(options.home);
    core::Paths::ensureStandardFolders();
    if (!options.resources.empty()) core::Bundle::setMainBundlePath(options.resources);
#ifdef VELNORIT_SOURCE_RESOURCES
    else if (!std::getenv("VELNORIT_RESOURCES") &&
             !std::filesystem::exists(core::Bundle::mainBundle().bundlePath() / "Info.plist"))
        core::Bundle::setMainBundlePath(VELNORIT_SOURCE_RESOURCES);
#endif

    render::Renderer::installScreenshotHook();
    ui::ToastView::setObserver([](const ui::ToastRecord& t) { std::printf("toast: %s\n", t.text.c_str()); });
    auto& app = ui::Application::shared();
    app.launch();
    auto window = ui::Window::makeFullScreen();
    window->setRootViewController(std::make_shared<DemoScreen>());
    window->makeKeyAndVisible();
    app.becomeActive();
    while (core::RunLoop::main().runOnce()) {
    }

    if (!options.screenshot.empty()) {
        if (!app.screenshot(options.screenshot)) {
            std::fprintf(stderr, "velnorit: cannot write %s\n", options.screenshot.c_str());
            return 1;
        }
        std::printf("velnorit: screenshot %s\n", options.screenshot.c_str());
    }
    if (!options.headless) std::puts("velnorit: no window host yet; use --headless");
    return 0;
}
