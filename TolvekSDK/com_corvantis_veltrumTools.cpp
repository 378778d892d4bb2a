/*
 * Registers the tools module's four methods in the class registry and carries them out. They fetch
 * the series list through TolvekSDKSeriesList, add or remove a tagged more-games box on the key
 * window, and open web links with the system. Each registered lambda converts loose arguments (a
 * block, a string, json) into the typed static call. Missing arguments become empty values there,
 * so a call never reads past the argument list.
 */
#include "TolvekSDK/com_corvantis_veltrumTools.h"
#include "TolvekSDK/TolvekSDKMoreGameView.h"
#include "TolvekSDK/TolvekSDKSeriesList.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using nlohmann::json;

namespace {

// An out-of-range index or a non-string value gives nullopt, which makes
// openInnerBrowserAndHeaders open nothing.
std::optional<std::string> textOf(const std::vector<core::Value>& args, size_t index) {
    if (index >= args.size() || !args[index].data.is_string()) return std::nullopt;
    return args[index].data.get<std::string>();
}

} // namespace

void com_corvantis_veltrumTools::registerClass() {
    auto cls = std::make_shared<core::Object>();
    cls->define("getTolvekSeriesRecommends", [](const std::vector<core::Value>& args) {
        const TolvekSDKSeriesHandler* handler =
            args.empty() ? nullptr : args[0].blockAs<TolvekSDKSeriesHandler>();
        // Without a block argument, fetch still runs, with an empty handler.
        getTolvekSeriesRecommends(handler ? *handler : TolvekSDKSeriesHandler());
        return core::Value();
    });
    cls->define("showMoreGameView", [](const std::vector<core::Value>&) {
        showMoreGameView();
        return core::Value();
    });
    cls->define("removeMoreGameView", [](const std::vector<core::Value>&) {
        removeMoreGameView();
        return core::Value();
    });
    cls->define("openInnerBrowserAndHeaders", [](const std::vector<core::Value>& args) {
        openInnerBrowserAndHeaders(textOf(args, 0), args.size() > 1 ? args[1].data : json());
        return core::Value();
    });
    core::ClassRegistry::shared().registerClass("com_corvantis_veltrumTools", cls);
}

void com_corvantis_veltrumTools::getTolvekSeriesRecommends(TolvekSDKSeriesHandler handler) {
    TolvekSDKSeriesList::fetch(std::move(handler));
}

void com_corvantis_veltrumTools::showMoreGameView() {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    auto box = std::make_shared<TolvekSDKMoreGameView>();
    // The box covers the window's bounds, and the tag is how removeMoreGameView finds it later.
    // Calling this twice adds two boxes, and each removal takes away only the one viewWithTag
    // returns.
    box->setFrame(window->bounds());
    box->setTag(TolvekSDKMoreGameView::kTag);
    window->addSubview(box);
}

void com_corvantis_veltrumTools::removeMoreGameView() {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return;
    if (auto box = window->viewWithTag(TolvekSDKMoreGameView::kTag)) box->removeFromSuperview();
}

void com_corvantis_veltrumTools::openInnerBrowserAndHeaders(const std::optional<std::string>& url,
                                                            const json&) {
    if (url && isWebURL(*url)) ui::Application::shared().openURL(*url);
}

bool com_corvantis_veltrumTools::isWebURL(const std::string& url) {
    auto scheme = core::UrlOpener::schemeOf(url);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
    // A host must follow, and a URL holds no spaces or control characters.
    size_t rest = scheme->size() + 1;
    if (url.compare(rest, 2, "//") != 0 || rest + 2 >= url.size() || url[rest + 2] == '/') return false;
    // The whole text is checked, including the scheme: any space, control character or DEL (0x7f)
    // rejects it.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}
