/*
 * Shared SDK helpers. They read the bundled TolvekSDKConfig plist by key path, convert JSON values
 * to numbers and booleans leniently, and build the GET request for each request kind.
 * getSDKRequestByTypeWithObj takes the app key, secret and channel from the config and the version
 * from the bundle, picks a path and an ordered list of query pairs for the kind, and joins the
 * settings' server base, the path and the percent-encoded query. It then adds the user agent and
 * device id headers and the timeouts. Screen state for requests is read on the main thread, and
 * alerts are posted there.
 */
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "TolvekSDK/TolvekSDKUtil.h"
#include "platform/core/Bundle.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/Md5.h"
#include "platform/core/Plist.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/Uuid.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

using nlohmann::json;

namespace {

// The plist is read again on every call. A missing file or a root that isn't a dictionary gives
// null.
json loadConfig() {
    auto path = core::Bundle::mainBundle().pathForResource("TolvekSDKConfig", "plist");
    if (!path) return nullptr;
    auto root = core::Plist::readFile(*path);
    if (!root || !root->is_object()) return nullptr;
    return *root;
}

// Interface state belongs to the main thread; workers ask it there.
template <class T> T onMain(std::function<T()> read) {
    // On a worker thread the call blocks until the main queue has run read, and T must be
    // default-constructible.
    if (core::RunLoop::main().isMainThread()) return read();
    T value{};
    core::Queue::main()->sync([&] { value = read(); });
    return value;
}

struct ScreenState {
    ui::Size size;
    double scale = 1;
    bool keyWindowHorizontal = false;
};

// The size is the main screen's bounds arranged for the status bar orientation.
// keyWindowHorizontal stays false when there is no key window.
ScreenState readScreenState() {
    return onMain<ScreenState>([] {
        ScreenState s;
        int orientation = static_cast<int>(ui::Application::shared().statusBarOrientation());
        s.size = TolvekSDKUtilInner::getScreenSizeForOriented(orientation);
        s.scale = ui::Screen::main().scale();
        if (auto window = ui::Application::shared().keyWindow()) {
            auto b = window->bounds();
            s.keyWindowHorizontal = b.width() > b.height();
        }
        return s;
    });
}

// Rounds to a whole number with no decimal point, so 1125.0 gives "1125".
std::string wholePixels(double v) {
    char buf[64];
    snprintf(buf, sizeof buf, "%0.0f", v);
    return buf;
}

} // namespace

// Walks the path one key at a time from the plist root. An empty path, a missing key, or a
// non-dictionary reached before the last key all give null, and only a non-null non-dictionary
// step is logged. Example: {"sdk_info","app_Key"} returns that value, whatever its JSON type.
json TolvekSDKUtilInner::getValueFromConfig(const std::vector<std::string>& path) {
    if (path.empty()) return nullptr;
    json current = loadConfig();
    for (const auto& key : path) {
        if (!current.is_object()) {
            if (!current.is_null()) core::Log::info("类型不符合读取");
            return nullptr;
        }
        auto it = current.find(key);
        if (it == current.end()) return nullptr;
        current = *it;
    }
    return current;
}

std::optional<std::string> TolvekSDKUtilInner::configString(const std::vector<std::string>& path) {
    json v = getValueFromConfig(path);
    // Any value that isn't a string, a number included, gives nullopt.
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::string TolvekSDKUtilInner::getSDKLocalizeString(const std::string& key) {
    return core::Bundle::mainBundle().localizedString(key, "TolvekSDKLocalize");
}

// The alert is shown at once on the main thread and posted asynchronously from any other thread,
// so worker callers never wait for it. Title and message are copied into the closure.
void TolvekSDKUtilInner::showAlertWithTitleAndMessage(const std::string& title, const std::string& message) {
    auto show = [title, message] {
        ui::AlertView::make(title, message, {}, getSDKLocalizeString("SDK_ALERT_CANCELBTN"))->show();
    };
    if (core::RunLoop::main().isMainThread())
        show();
    else
        core::Queue::main()->async(show);
}

bool TolvekSDKUtilInner::isNumber(const nlohmann::json& value) {
    // Booleans count as numbers here, so a code of true passes and later converts to 1.
    return value.is_number() || value.is_boolean();
}

// Strings and null give false, and any non-zero number gives true, for example 0.5.
bool TolvekSDKUtilInner::boolOf(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

// Any value that isn't a number returns true. Only unsigned values above INT64_MAX and floats that
// are non-finite or at least 9.2e18 in size are rejected.
bool TolvekSDKUtilInner::fitsInteger(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= INT64_MAX;
    if (value.is_number_float()) {
        double d = value.get<double>();
        return std::isfinite(d) && std::fabs(d) < 9.2e18;
    }
    return true;
}

// Floats are truncated toward zero, so -3.7 gives -3. A string is read as a leading decimal
// integer by strtoll, so "12ab" gives 12 and text with no leading digits gives 0.
long long TolvekSDKUtilInner::integerOf(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX ? 0 : value.get<long long>();
    if (value.is_number()) {
        double d = value.get<double>();
        // Casting a value outside the integer range is undefined behaviour.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<long long>(d) : 0;
    }
    if (value.is_string()) return std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
    return 0;
}

// Unlike integerOf, a string must be a whole decimal integer with nothing else in it. "42", "+42"
// and "-5" parse, while "+", "+-1", " 4", "4 2" and out-of-range text give nullopt. Booleans and
// numbers go through integerOf once fitsInteger accepts them.
std::optional<long long> TolvekSDKUtilInner::wholeNumberOf(const nlohmann::json& value) {
    if (value.is_boolean() || value.is_number()) {
        if (!fitsInteger(value)) return std::nullopt;
        return integerOf(value);
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign only; a plus must be followed by a digit.
    if (first != last && *first == '+' && ++first != last && (*first < '0' || *first > '9'))
        return std::nullopt;
    long long number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last) return std::nullopt;
    return number;
}

// A non-object record or an unparsable value gives nullopt, a missing key gives absent, and any
// other value gives the parsed number.
std::optional<long long> TolvekSDKUtilInner::wholeNumberField(const nlohmann::json& record, const char* key,
                                                              long long absent) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end()) return absent;
    return wholeNumberOf(*it);
}

// Fractional seconds are converted to steady clock ticks, so the deadline doesn't move with
// wall-clock changes. secondsLeft turns negative once the deadline has passed.
std::chrono::steady_clock::time_point TolvekSDKUtilInner::deadlineAfter(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

double TolvekSDKUtilInner::secondsLeft(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
}

std::string TolvekSDKUtilInner::md5(const std::string& text) {
    return core::Md5::hexOfText(text);
}

// Pairs keep their insertion order, and non-string values are skipped without adding a separator.
// Example: {"a":"1","b":2,"c":"z"} gives "/?a=1&c=z". A non-object gives just "/?".
std::string TolvekSDKUtilInner::createQueryStringAssignSplit(const nlohmann::ordered_json& pairs,
                                                             const std::optional<std::string>& assign,
                                                             const std::optional<std::string>& split) {
    std::string query = "/?";
    if (!pairs.is_object()) return query;
    const std::string eq = assign.value_or("="), sep = split.value_or("&");
    bool first = true;
    for (const auto& [key, value] : pairs.items()) {
        if (!value.is_string()) continue;
        if (!first) query += sep;
        first = false;
        query += core::Http::percentEncode(key) + eq + core::Http::percentEncode(value.get<std::string>());
    }
    return query;
}

std::string TolvekSDKUtilInner::getUserAgent() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? "iPad" : "iPhone";
}

std::string TolvekSDKUtilInner::getIDFA() {
    // One advertising identifier for the life of the process. Never destroyed:
    // request builders on worker threads may still read it while the process exits.
    static const auto* idfa = new std::string(core::Uuid::make());
    return *idfa;
}

std::string TolvekSDKUtilInner::getServerAPI() {
    std::string base = core::Settings::getString("sdkServer.base").value_or("");
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// Orientation values 0 to 2 give the short side as width, and any other value gives the long side.
ui::Size TolvekSDKUtilInner::getScreenSizeForOriented(int orientation) {
    auto b = ui::Screen::main().bounds();
    double s = std::min(b.width(), b.height()), l = std::max(b.width(), b.height());
    if (orientation >= 0 && orientation <= 2) return {s, l};
    return {l, s};
}

std::string TolvekSDKUtilInner::jumpURLText(const std::string& url) {
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.find("://") != std::string::npos)
        return url;
    return "http://" + url;
}

// Without an app key in the config, an alert is shown and no request is built. Unknown kinds, and
// an install report whose obj isn't a string, give nullopt without an alert. The channel falls
// back to "appstore" when the config has none.
std::optional<core::HttpRequest> TolvekSDKUtilInner::getSDKRequestByTypeWithObj(int type, const json& obj) {
    auto appKey = configString({"sdk_info", "app_Key"});
    if (!appKey) {
        showAlertWithTitleAndMessage(getSDKLocalizeString("SDK_WARN"),
                                     getSDKLocalizeString("SDK_CONFIG_UNVALID"));
        return std::nullopt;
    }
    auto appSecret = configString({"sdk_info", "appSerect"});
    std::optional<std::string> channel = configString({"AppInfo", "channel"}).value_or("appstore");
    auto version = TolvekSDKUtil::getAppShortVersion();

    using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;
    Pairs pairs;
    std::string path;
    switch (type) {
    case TolvekSDKRequestInstallReport:
        if (!obj.is_string()) return std::nullopt;
        path = "/customAdActive";
        pairs = {{"adkey", obj.get<std::string>()}};
        break;
    case TolvekSDKRequestReviewSwitch:
    case TolvekSDKRequestOnlineParameters:
        path = type == TolvekSDKRequestReviewSwitch ? "/api/getAuditSwitch" : "/api/getParameters";
        // Order matters here: with no short version, channelKey and appSecret are left out of the
        // query too.
        pairs = {
            {"appKey", appKey}, {"versionName", version}, {"channelKey", channel}, {"appSecret", appSecret}};
        break;
    case TolvekSDKRequestCustomAd: {
        // Width and height are the oriented screen size multiplied by the screen scale, read on
        // the main thread.
        auto screen = readScreenState();
        path = "/api/getCustomAd";
        pairs = {{"appKey", appKey},
                 {"width", wholePixels(screen.size.width * screen.scale)},
                 {"height", wholePixels(screen.size.height * screen.scale)},
                 {"channelKey", channel},
                 {"versionName", version},
                 {"appSecret", appSecret}};
        break;
    }
    case TolvekSDKRequestPlatformAdConfig:
        path = "/api/getPlatformAdConfig";
        pairs = {
            {"appKey", appKey}, {"appSecret", appSecret}, {"versionName", version}, {"channelKey", channel}};
        break;
    case TolvekSDKRequestRecommendWall: {
        auto usr = configString({"sdk_info", "usr"});
        // A missing user key still builds a request after the alert. The query then ends after
        // projectKey, or before it when the bundle identifier is missing.
        if (!usr)
            showAlertWithTitleAndMessage(getSDKLocalizeString("SDK_WARN"),
                                         getSDKLocalizeString("SDK_CONFIG_NO_USR"));
        path = "/api/getRecommends";
        pairs = {{"projectKey", TolvekSDKUtil::getBundleIdentifer()},
                 {"userKey", usr},
                 {"appKey", appKey},
                 {"appSecret", appSecret},
                 {"channelKey", channel},
                 {"versionName", version}};
        break;
    }
    case TolvekSDKRequestRecommendWeb: {
        bool horizontal = readScreenState().keyWindowHorizontal;
        path = "/api/getRecommendsWeb";
        pairs = {{"appKey", appKey},
                 {"appSecret", appSecret},
                 {"channelKey", channel},
                 {"versionName", version},
                 {"isHorizontal", std::string(horizontal ? "1" : "0")}};
        break;
    }
    default:
        return std::nullopt;
    }

    // The pairs stop at the first one without a value.
    nlohmann::ordered_json dict = nlohmann::ordered_json::object();
    for (const auto& [key, value] : pairs) {
        // Example: with no app secret, a review switch request still carries appKey, versionName
        // and channelKey, because the secret comes last.
        if (!value) break;
        dict[key] = *value;
    }
    core::HttpRequest request = core::HttpRequest::get(
        getServerAPI() + path + createQueryStringAssignSplit(dict, std::nullopt, std::nullopt));
    // The assignment replaces any headers the request already had. A deviceId header is added
    // after User-Agent only when the identifier is non-empty.
    request.headers = {{"User-Agent", getUserAgent()}};
    std::string idfa = getIDFA();
    if (!idfa.empty()) request.headers.emplace_back("deviceId", idfa);
    request.timeout = kRequestTimeout;
    request.connectTimeout = kConnectTimeout;
    return request;
}

std::string TolvekSDKUtilInner::transportFailureText(core::HttpError error) {
    // Each listed error kind maps to a fixed English sentence. Any other kind reads as a lost
    // connection.
    switch (error) {
    case core::HttpError::Timeout:
        return "The request timed out.";
    case core::HttpError::Connect:
        return "Could not connect to the server.";
    case core::HttpError::TooLarge:
        return "The response exceeded the maximum allowed size.";
    case core::HttpError::BadUrl:
        return "unsupported URL";
    default:
        return "The network connection was lost.";
    }
}
