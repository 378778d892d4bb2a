/*
 * Reads the bundle identifier, short version and build version from the main bundle's information
 * dictionary, passing infoString's optional through unchanged.
 */
#include "TolvekSDK/TolvekSDKUtil.h"
#include "platform/core/Bundle.h"

std::optional<std::string> TolvekSDKUtil::getBundleIdentifer() {
    return core::Bundle::mainBundle().infoString("CFBundleIdentifier");
}

std::optional<std::string> TolvekSDKUtil::getAppShortVersion() {
    return core::Bundle::mainBundle().infoString("CFBundleShortVersionString");
}

std::optional<std::string> TolvekSDKUtil::getAppBuildVersion() {
    return core::Bundle::mainBundle().infoString("CFBundleVersion");
}
