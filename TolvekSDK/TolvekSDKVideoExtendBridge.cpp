/*
 * Turns a loosely typed facade request into the video module's styled-button call. `registerClass`
 * defines the single method "bridgeToshowVideoAdBtn" in the class registry; it forwards the first
 * argument, or an empty value when there is none. `bridgeToshowVideoAdBtn` then reads seven fields
 * from the request's data with lenient helpers and passes the request's block as the completion.
 */
#include "TolvekSDK/TolvekSDKVideoExtendBridge.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "platform/core/ClassRegistry.h"

using nlohmann::json;

namespace {

// Non-object data or a missing key yields null json instead of throwing, so every field of a
// malformed request reads as absent.
json field(const json& dict, const char* key) {
    return dict.is_object() ? dict.value(key, json()) : json();
}

int intOf(const json& dict, const char* key) {
    return static_cast<int>(TolvekSDKUtilInner::integerOf(field(dict, key)));
}

// Anything that is not a number, such as a string or null, becomes 0 rather than being converted.
float floatOf(const json& dict, const char* key) {
    json v = field(dict, key);
    return v.is_number() ? v.get<float>() : 0.0f;
}

} // namespace

void TolvekSDKVideoExtendBridge::registerClass() {
    auto cls = std::make_shared<core::Object>();
    cls->define("bridgeToshowVideoAdBtn", [](const std::vector<core::Value>& args) {
        bridgeToshowVideoAdBtn(args.empty() ? core::Value() : args[0]);
        return core::Value();
    });
    core::ClassRegistry::shared().registerClass("TolvekSDKVideoExtendBridge", cls);
}

void TolvekSDKVideoExtendBridge::bridgeToshowVideoAdBtn(const core::Value& request) {
    const json& d = request.data;
    auto handler = request.blockAs<TolvekSDKVideoCompletion>();
    // A request without a block reaches the video module with a null completion.
    TolvekSDKVideoExtend::defaultExtend()
        ->showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
            intOf(d, "style"), intOf(d, "ui"), intOf(d, "model"), floatOf(d, "wstep"), floatOf(d, "hstep"),
            floatOf(d, "xoffset"), floatOf(d, "yoffset"), handler ? *handler : nullptr);
}
