/*
 * Turns an HTTP response from the SDK server into the "data" of its envelope, or nullopt. dataOf
 * checks the status and body, then parses the JSON either whole or through ListCutter, which
 * filters a list "data" element by element with the caller's Keep while the text is read. It
 * accepts only code 1000 with data of the shape hasExpectedType gives for the request kind. Every
 * drop along the way goes to dropped at debug level, and placeOf and reportError handle the
 * info-level failure log.
 */
#include "TolvekSDK/TolvekSDKServerReply.h"
#include "TolvekSDK/TolvekSDKRequestType.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

using nlohmann::json;

namespace {

// The shape is fixed for each request kind. A kind not listed here, such as the install report,
// yields no data even when its reply succeeds.
bool hasExpectedType(const json& data, int type) {
    switch (type) {
    case TolvekSDKRequestReviewSwitch:
    case TolvekSDKRequestCustomAd:
        return data.is_object();
    case TolvekSDKRequestOnlineParameters:
    case TolvekSDKRequestPlatformAdConfig:
    case TolvekSDKRequestRecommendWall:
        return data.is_array();
    default:
        return false;
    }
}

// A reply dropped without a message still leaves its reason at debug level.
void dropped(int type, const std::string& reason) {
    core::Log::debug("TolvekSDK: reply of request kind " + std::to_string(type) + " dropped: " + reason);
}

// The parser callback that cuts a list "data" while the envelope is read.
// Depth 1 holds the envelope's members, depth 2 the list's elements.
class ListCutter {
  public:
    explicit ListCutter(const TolvekSDKServerReply::Keep& keep) : keep_(keep) {}

    // Returning false makes the parser discard what was just read. A member other than code, data
    // and message is discarded at its key, and a nested object or list is built only under data.
    // Example: in {"code":1000,"extra":{"x":1},"data":[a,b]} only code and data are kept.
    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        using Event = json::parse_event_t;
        // Depth 0 events are the envelope's own start and end, and they pass.
        if (depth == 0) return true;
        if (depth == 1) {
            if (event == Event::key) {
                member_ = parsed.get<std::string>();
                return member_ == "code" || member_ == "data" || member_ == "message";
            }
            // Only the data is read as a list or object.
            if (event == Event::object_start || event == Event::array_start) return member_ == "data";
            return true;
        }
        if (member_ != "data") return true;
        // Each element restarts the count. A scalar element is decided by keep at once. A
        // container element is decided at its end, and only if its count stayed within
        // kMaxElementValues. When data is an object, its member values pass through keep the same
        // way.
        if (depth == 2) {
            switch (event) {
            case Event::object_start:
            case Event::array_start:
                values_ = 0;
                return true;
            case Event::value:
                values_ = 0;
                return keep_(parsed);
            case Event::object_end:
            case Event::array_end:
                return values_ <= TolvekSDKServerReply::kMaxElementValues && keep_(parsed);
            default:
                return true;
            }
        }
        // Inside an element: past its budget nothing more of it is built.
        if (event == Event::value || event == Event::object_start || event == Event::array_start) ++values_;
        return values_ <= TolvekSDKServerReply::kMaxElementValues;
    }

  private:
    const TolvekSDKServerReply::Keep& keep_;
    std::string member_;
    size_t values_ = 0;
};

} // namespace

std::string TolvekSDKServerReply::placeOf(int type) {
    switch (type) {
    case TolvekSDKRequestReviewSwitch:
        return "审核开关";
    case TolvekSDKRequestOnlineParameters:
        return "在线参数";
    case TolvekSDKRequestCustomAd:
        return "自定义广告";
    case TolvekSDKRequestRecommendWall:
        return "获取推荐墙";
    default:
        return {};
    }
}

void TolvekSDKServerReply::reportError(long code, const std::string& reason, const std::string& place) {
    core::Log::info("TolvekSDKServerError:{\n\tcode:" + std::to_string(code) +
                    "\n\treason:" + core::Log::safeText(reason) + "\n\tplace:" + place + "\n}");
}

std::optional<json> TolvekSDKServerReply::dataOf(const core::HttpResponse& response, int type,
                                                 const Keep& keep) {
    // A failed status or an empty body is dropped before any parsing. Both parse paths are given
    // core::Json::kMaxBytes as their limit and put their failure text in why.
    if (!response.ok()) {
        dropped(type, response.message);
        return std::nullopt;
    }
    if (response.body.empty()) {
        dropped(type, "empty body");
        return std::nullopt;
    }
    std::string why;
    std::optional<json> reply;
    if (keep) {
        ListCutter cutter(keep);
        reply = core::Json::readFiltered(
            response.body,
            [&cutter](int depth, json::parse_event_t event, json& parsed) {
                return cutter(depth, event, parsed);
            },
            core::Json::kMaxBytes, &why);
    } else {
        reply = core::Json::read(response.body, core::Json::kMaxBytes, &why);
    }
    if (!reply || !reply->is_object()) {
        dropped(type, reply ? "not a JSON object" : why);
        return std::nullopt;
    }
    // A code no integer can hold counts as no numeric code.
    auto code = reply->find("code");
    std::optional<long long> value;
    if (code != reply->end() && TolvekSDKUtilInner::isNumber(*code))
        value = TolvekSDKUtilInner::wholeNumberOf(*code);
    // A code of 1000 or 1000.0 reaches this branch. The string "1000" does not, because isNumber
    // rejects strings, and true converts to 1.
    if (value == 1000) {
        auto data = reply->find("data");
        // A success whose data is missing or of the wrong shape is dropped without any log.
        if (data != reply->end() && hasExpectedType(*data, type)) return *data;
        return std::nullopt;
    }
    auto message = reply->find("message");
    std::string place = placeOf(type);
    // Example: {"code":2001,"message":"x"} on a platform ad config request is not logged, because
    // placeOf gives no text for that kind.
    if (value && message != reply->end() && message->is_string() && !place.empty())
        reportError(static_cast<long>(*value), message->get<std::string>(), place);
    return std::nullopt;
}
