/*
 * Fetches two ad configurations from a server, keeps each reply in the user defaults and applies
 * the kept copies to optional modules. systemOperation seeds the shared random source, applies
 * whatever is already stored, then starts both fetches. A stored reply queues the matching deal
 * function again on the main queue. Each deal function takes at most one draw per process, guarded
 * by its own atomic flag. Failed fetches, and video deals that find a stored object, end by asking
 * the video module to preload.
 */
#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDKModules.h"
#include "TolvekSDK/TolvekSDKRandom.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Http.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include <atomic>
#include <cstdlib>
#include <mutex>

using nlohmann::json;

namespace {

constexpr const char* kVideoKey = "adServerVideoConfig";
constexpr const char* kNormalKey = "adServerNormalAdConfig";

// Set by exchange when a draw is first taken; resetForTesting clears both.
std::atomic<bool> videoDrawDone{false};
std::atomic<bool> normalDrawDone{false};
long draw() {
    return TolvekSDKRandom::next();
}

// Gives an empty Value when the dictionary is not an object or the key is missing or not a string,
// so modules receive nil instead of a number or object.
core::Value textOrNil(const json& dict, const char* key) {
    if (!dict.is_object()) return {};
    auto it = dict.find(key);
    if (it == dict.end() || !it->is_string()) return {};
    return core::Value(*it);
}

void fetch(const std::string& path, const std::string& storageKey, void (*deal)()) {
    json appid = NSNetOperation::getValueFromConfig({"AppInfo", "itunes_id"});
    // Without a string itunes_id in the config, the fixed fallback id is sent.
    std::string id = appid.is_string() ? appid.get<std::string>() : "123456";
    std::string base = core::Settings::getString("adServer.base").value_or("");
    // Trailing slashes are dropped so "base/" followed by "/newAPI" does not form a double slash.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    auto request = core::HttpRequest::get(base + path + "?appid=" + core::Http::percentEncode(id));
    request.headers = {{"aduser", core::Settings::getString("adServer.aduser").value_or("")},
                       {"adpwd", core::Settings::getString("adServer.adpwd").value_or("")}};
    request.caFile = core::Settings::getString("adServer.caFile").value_or("");
    request.timeout = TolvekSDKUtilInner::kRequestTimeout;
    request.connectTimeout = TolvekSDKUtilInner::kConnectTimeout;
    core::Http::sendAsync(
        request,
        [storageKey, deal](core::HttpResponse response) {
            bool stored = false;
            if (!response.ok()) {
                core::Log::info(TolvekSDKUtilInner::transportFailureText(response.error));
            } else if (!response.body.empty()) {
                auto value = core::Json::read(response.body);
                if (!value) {
                    core::Log::info("The data couldn't be read because it isn't in the correct format.");
                } else if (value->is_object()) {
                    // The defaults refuse values with nulls or nested too deep to read back;
                    // such a reply counts as failed.
                    stored = core::UserDefaults::standardUserDefaults().setObject(storageKey, *value);
                    if (stored) core::Queue::main()->async(deal);
                }
            }
            // Transport errors, empty bodies, unreadable JSON, non-object JSON and refused values
            // all end in a video preload, for either fetch.
            if (!stored) NSNetOperation::initializeVideo();
        },
        core::Queue::main());
}

} // namespace

void NSNetOperation::registerClass() {
    auto cls = std::make_shared<core::Object>();
    // The registered method ignores its arguments and returns an empty Value; TolvekSDK::start
    // reaches it by the name "NSNetOperation".
    cls->define("systemOperation", [](const std::vector<core::Value>&) {
        systemOperation();
        return core::Value();
    });
    core::ClassRegistry::shared().registerClass("NSNetOperation", cls);
}

void NSNetOperation::setRandomSourceForTesting(std::function<long()> source) {
    TolvekSDKRandom::setSourceForTesting(std::move(source));
}

void NSNetOperation::resetForTesting() {
    videoDrawDone = false;
    normalDrawDone = false;
    setRandomSourceForTesting(nullptr);
}

json NSNetOperation::getValueFromConfig(const std::vector<std::string>& path) {
    return TolvekSDKUtilInner::getValueFromConfig(path);
}

void NSNetOperation::systemOperation() {
    // Whole seconds of the platform's clock: the real time in the app, and
    // on a manual clock the same draws on every run of the same script.
    TolvekSDKRandom::seed(static_cast<unsigned>(static_cast<long long>(core::Clock::current().wallTime())));
    // Stored configurations are applied before fetching, so a cached reply takes effect even when
    // the fetch fails.
    dealVideoData();
    fetchVideoData();
    dealNormalAdData();
    fetchNormalAdData();
}

void NSNetOperation::fetchVideoData() {
    fetch("/fetchVideoData", kVideoKey, &NSNetOperation::dealVideoData);
}

void NSNetOperation::fetchNormalAdData() {
    fetch("/newAPI", kNormalKey, &NSNetOperation::dealNormalAdData);
}

void NSNetOperation::dealVideoData() {
    json config = core::UserDefaults::standardUserDefaults().dictionaryForKey(kVideoKey);
    if (!config.is_object()) return;
    bool status = TolvekSDKUtilInner::boolOf(config.value("status", json()));
    // A percentage that is no whole number makes no draw: its ids are not used.
    auto percentage = TolvekSDKUtilInner::wholeNumberField(config, "percentage", 0);
    json ids = config.value("VideoAdData", json());
    // The flag is taken only once status is on and percentage is a whole number, so a config
    // lacking them leaves the draw to a later deal.
    if (status && percentage && !videoDrawDone.exchange(true)) {
        unsigned long r = static_cast<unsigned long>(draw());
        // Example: percentage 30 passes residues 0 to 30, which is 31 of 100 values; percentage 0
        // still passes residue 0.
        if (r % 100 <= static_cast<unsigned long>(*percentage)) {
            if (auto module = TolvekSDKModules::video()) {
                module->perform("setNetworkAAppId", {textOrNil(ids, "vungle")});
                module->perform("setNetworkBGameId", {textOrNil(ids, "u3d")});
            }
        }
    }
    // Runs whether or not a draw happened or passed.
    initializeVideo();
}

void NSNetOperation::dealNormalAdData() {
    json config = core::UserDefaults::standardUserDefaults().dictionaryForKey(kNormalKey);
    if (!config.is_object()) return;
    // The flag is set only when ADswitch is on, before the percentage is checked.
    if (!TolvekSDKUtilInner::boolOf(config.value("ADswitch", json())) || normalDrawDone.exchange(true))
        return;
    json data = config.value("data", json());
    // A percentage that is no whole number never passes.
    auto percentage =
        data.is_object() ? TolvekSDKUtilInner::wholeNumberField(data, "percentage", 0) : std::optional(0LL);
    unsigned long sum = 0;
    // Eleven residues of 0 to 99, summed and divided by ten, give an average from 0 to 108; a sum
    // of 495 gives 49, which passes a percentage of 50 or more.
    for (int i = 0; i < 11; ++i)
        sum += static_cast<unsigned long>(draw()) % 100;
    unsigned long a = sum / 10;
    if (!percentage || a >= static_cast<unsigned long>(*percentage)) return;
    auto helper = TolvekSDKModules::mediationHelper();
    if (!helper) return;
    helper->perform("setIPadMogoKey", {textOrNil(data, "iPad")});
    helper->perform("setIPhoneMogoKey", {textOrNil(data, "iPhone")});
    helper->perform("setControl", {core::Value(json(true))});
    helper->perform("reloadAll");
}

void NSNetOperation::initializeVideo() {
    // Queued on the main queue, so callers on any thread reach the module there.
    core::Queue::main()->async([] {
        if (auto module = TolvekSDKModules::video()) module->perform("preload");
    });
}
