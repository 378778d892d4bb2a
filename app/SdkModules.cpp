#include "app/SdkModules.h"

#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"

void SdkModules::registerAll() {
    // The SDK finds these by class name; a module not registered here is absent.
    NSNetOperation::registerClass();
    TolvekSDKVideoExtend::registerClass(); // with its bridge
    TolvekSDKNativeRecommendWallView::registerClass();
}
