/*
 * Finds SDK modules by looking up a class name in the class registry and performing that class's
 * accessor; the object it returns is the module, and an unregistered class gives null.
 */
#include "TolvekSDK/TolvekSDKModules.h"
#include "platform/core/ClassRegistry.h"

namespace {

// The object a registered class hands out through its accessor.
std::shared_ptr<core::Object> instanceOf(const char* className, const char* accessor) {
    auto cls = core::ClassRegistry::shared().lookup(className);
    return cls ? cls->perform(accessor).object : nullptr;
}

} // namespace

std::shared_ptr<core::Object> TolvekSDKModules::video() {
    return instanceOf("TolvekSDKVideoExtend", "defaultExtend");
}

std::shared_ptr<core::Object> TolvekSDKModules::mediationHelper() {
    return instanceOf("sdkMogoHelper", "shareHelper");
}

std::shared_ptr<core::Object> TolvekSDKModules::ovixHelper() {
    return instanceOf("OvixOperator", "getHelper");
}
