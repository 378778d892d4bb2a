#include "TolvekSDK/TolvekSDKServerReply.h"
#include "TolvekSDK/TolvekSDKRequestType.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

using nlohmann::json;

namespace {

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

std::optional<json> TolvekSDKServerReply::dataOf(const core::HttpResponse& response, int type) {
    if (!response.ok()) {
        dropped(type, response.message);
        return std::nullopt;
    }
    if (response.body.empty()) {
        dropped(type, "empty body");
        return std::nullopt;
    }
    std::string why;
    auto reply = core::Json::read(response.body, core::Json::kMaxBytes, &why);
    if (!reply || !reply->is_object()) {
        dropped(type, reply ? "not a JSON object" : why);
        return std::nullopt;
    }
    auto code = reply->find("code");
    bool numeric = code != reply->end() && TolvekSDKUtilInner::isNumber(*code);
    long long value = numeric ? TolvekSDKUtilInner::integerOf(*code) : 0;
    if (numeric && value == 1000) {
        auto data = reply->find("data");
        if (data != reply->end() && hasExpectedType(*data, type)) return *data;
        return std::nullopt;
    }
    auto message = reply->find("message");
    std::string place = placeOf(type);
    if (numeric && message != reply->end() && message->is_string() && !place.empty())
        reportError(static_cast<long>(value), message->get<std::string>(), place);
    return std::nullopt;
}
