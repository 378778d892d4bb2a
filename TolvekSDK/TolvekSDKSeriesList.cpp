/*
 * Fetches the series list, then caches its icons and sets install states. fetch starts one
 * deadline and sends the request. receive checks the reply on the main queue and hands the data
 * array to a high-priority worker, where withLocalIcons fetches each missing icon through
 * cacheIcon within what is left of that deadline. Back on the main queue each item gets its state,
 * and deliver calls the handler once with JSON text, or with nullopt when the request or reply
 * failed.
 */
#include "TolvekSDK/TolvekSDKSeriesList.h"
#include "TolvekSDK/TolvekSDKUtil.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "TolvekSDK/com_corvantis_veltrumTools.h"
#include "platform/core/Files.h"
#include "platform/core/Http.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/services/JsonReader.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDecoder.h"
#include <algorithm>
#include <atomic>
#include <mutex>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Serialises "is the icon there yet? then write it", so a file once written
// is never replaced, also when two lists are built at once.
std::mutex iconWriteMutex;

// Read once per fetch, so a new value takes effect on the next fetch; atomic so a set and a read
// on different threads do not race.
std::atomic<double> seriesDeadlineSeconds{TolvekSDKSeriesList::kDeadline};

bool isText(const json& item, const char* key) {
    auto it = item.find(key);
    return it != item.end() && it->is_string();
}

// Every trailing slash is stripped so kPath's leading slash is not doubled, e.g. a base ending
// "x//" becomes "x"; a missing setting gives an empty base.
std::string serverBase() {
    std::string base = core::Settings::getString("recommendServer.base").value_or("");
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

fs::path TolvekSDKSeriesList::iconFolder() {
    return core::Paths::library() / "tolvekSeries";
}

fs::path TolvekSDKSeriesList::iconPath(const std::string& projectKey) {
    return iconFolder() / (TolvekSDKUtilInner::md5(projectKey) + ".png");
}

// Checked in this order so this app's own key reports -1 even when its scheme can be opened, e.g.
// own key "k" that opens gives 1, then -1.
std::string TolvekSDKSeriesList::stateOf(const std::string& projectKey, const std::string& ownIdentifier) {
    long state = 0;
    if (ui::Application::shared().canOpenURL(projectKey + "://")) state = 1;
    if (projectKey == ownIdentifier) state = -1;
    return std::to_string(state);
}

void TolvekSDKSeriesList::setDeadline(double seconds) {
    seriesDeadlineSeconds = seconds;
}

void TolvekSDKSeriesList::fetch(TolvekSDKSeriesHandler handler) {
    // The deadline starts before the request, so the list reply and every icon download share one
    // budget.
    auto deadline = TolvekSDKUtilInner::deadlineAfter(seriesDeadlineSeconds.load());
    std::string own = TolvekSDKUtil::getBundleIdentifer().value_or("");
    auto request = core::HttpRequest::get(
        serverBase() + kPath + "?projectKey=" + core::Http::percentEncode(own), {{"User-Agent", "iPhone"}});
    // Each timeout is the smaller of the usual limit and what remains of the deadline.
    request.timeout =
        std::min(TolvekSDKUtilInner::kRequestTimeout, TolvekSDKUtilInner::secondsLeft(deadline));
    request.connectTimeout =
        std::min(TolvekSDKUtilInner::kConnectTimeout, TolvekSDKUtilInner::secondsLeft(deadline));
    // The reply is handled on the main queue, with the handler and deadline copied into the
    // callback.
    core::Http::sendAsync(
        request, [handler, deadline](core::HttpResponse response) { receive(response, handler, deadline); },
        core::Queue::main());
}

void TolvekSDKSeriesList::receive(const core::HttpResponse& response, const TolvekSDKSeriesHandler& handler,
                                  Deadline deadline) {
    // An empty handler ends the work here, before any icon is downloaded.
    if (!handler) return;
    if (!response.ok()) {
        core::Log::info("Tolvek Recommend Connection Error:" +
                        TolvekSDKUtilInner::transportFailureText(response.error));
        return deliver(handler, std::nullopt);
    }
    // A transport success is not enough: a non-2xx status or an empty body also delivers nullopt.
    if (response.status < 200 || response.status > 299 || response.body.empty())
        return deliver(handler, std::nullopt);
    // Text that is not JSON reads as null, which is no object either.
    json reply = services::JsonReader::parseJson(response.body);
    if (!reply.is_object()) return deliver(handler, std::nullopt);
    auto data = reply.find("data");
    if (data == reply.end() || !data->is_array()) return deliver(handler, std::nullopt);
    // Icon downloads block, so they run on a worker; the array is copied into the job because the
    // response belongs to the callback that called receive.
    core::Queue::global(core::Queue::Priority::High)->async([handler, data = *data, deadline] {
        json list = withLocalIcons(data, deadline);
        core::Queue::main()->async([handler, list = std::move(list)]() mutable {
            // Install states are read on the main thread, where the application lives.
            std::string own = TolvekSDKUtil::getBundleIdentifer().value_or("");
            // Every item here has a text projectKey, since withLocalIcons dropped the others, so
            // this get does not throw.
            for (auto& item : list)
                item["state"] = stateOf(item["projectKey"].get<std::string>(), own);
            deliver(handler, core::Json::write(list));
        });
    });
}

json TolvekSDKSeriesList::withLocalIcons(const json& data, Deadline deadline) {
    // Made before the loop so the atomic write has a folder to write into.
    core::Files::createFolder(iconFolder());
    json list = json::array();
    for (const auto& item : data) {
        // Items lacking either text field are left out of the list, not merely left without an
        // icon.
        if (!item.is_object() || !isText(item, "iconUrl") || !isText(item, "projectKey")) continue;
        fs::path path = iconPath(item["projectKey"].get<std::string>());
        cacheIcon(item["iconUrl"].get<std::string>(), path, deadline);
        json delivered = item;
        // The local path is set whether or not this fetch wrote the icon; a failed download leaves
        // a path with a file only if an earlier fetch wrote one.
        delivered["iconUrl"] = path.string();
        list.push_back(std::move(delivered));
    }
    return list;
}

void TolvekSDKSeriesList::cacheIcon(const std::string& url, const fs::path& path, Deadline deadline) {
    // Anything other than a web URL is never requested.
    if (!com_corvantis_veltrumTools::isWebURL(url)) return;
    double left = TolvekSDKUtilInner::secondsLeft(deadline);
    // Below a few milliseconds a request could not even connect (and 0 would mean no limit).
    if (left < 0.01) return;
    auto request = core::HttpRequest::get(url);
    // The reply cap bounds memory before the picture's header is checked.
    request.maxReplyBytes = kMaxIconBytes;
    request.timeout = std::min(TolvekSDKUtilInner::kRequestTimeout, left);
    request.connectTimeout = std::min(TolvekSDKUtilInner::kConnectTimeout, left);
    auto response = core::Http::send(request);
    if (!response.ok() || response.status < 200 || response.status > 299 || response.body.empty()) return;
    // Only a picture within the size caps is kept: its header is read before
    // any pixel, then its first rows.
    auto size = ui::ImageDecoder::dimensions(response.body);
    // Each side may be at most kMaxIconSide, e.g. 4096x4096 passes and 4097x10 is dropped.
    if (!size || size->first > kMaxIconSide || size->second > kMaxIconSide) return;
    if (!ui::ImageDecoder::looksDecodable(response.body)) return;
    std::lock_guard lock(iconWriteMutex);
    // Checked and written under the lock: with two lists building, only the first to arrive
    // writes, and an existing icon is never refreshed.
    if (!core::Files::exists(path)) core::Files::writeAtomic(path, response.body);
}

void TolvekSDKSeriesList::deliver(const TolvekSDKSeriesHandler& handler, std::optional<std::string> text) {
    handler(text);
}
