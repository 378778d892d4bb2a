#include "TolvekSDK/TolvekSDKServerReply.h"
#include "TolvekSDK/TolvekSDKRequestType.h"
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
    core::Log::info("TolvekSDKServerError:{\n\tcode:" + std::to_string(code) + "\n\treason:" + reason +
                    "\n\tplace:" + place + "\n}");
}

std::optional<json> TolvekSDKServerReply::dataOf(const core::HttpResponse& response, int type) {
    if (!response.ok() || response.body.empty()) return std::nullopt;
    json reply = json::parse(response.body, nullptr, false);
    if (!reply.is_object()) return std::nullopt;
    auto code = reply.find("code");
    bool numeric = code != reply.end() && code->is_number();
    if (numeric && code->get<double>() >= 1000 && code->get<double>() < 1001) {
        auto data = reply.find("data");
        if (data != reply.end() && hasExpectedType(*data, type)) return *data;
        return std::nullopt;
    }
    auto message = reply.find("message");
    std::string place = placeOf(type);
    if (numeric && message != reply.end() && message->is_string() && !place.empty())
        reportError(static_cast<long>(code->get<double>()), message->get<std::string>(), place);
    return std::nullopt;
}
