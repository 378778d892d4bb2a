#include "app/SdkModules.h"

#include "TolvekSDK/NSNetOperation.h"
#include "TolvekSDK/TolvekSDKCustomWebView.h"
#include "TolvekSDK/TolvekSDKNativeRecommendWallView.h"
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "TolvekSDK/com_corvantis_veltrumTools.h"

void SdkModules::registerAll() {
    // The SDK finds these by class name; a module not registered here is absent.
    NSNetOperation::registerClass();
    TolvekSDKVideoExtend::registerClass(); // with its bridge
    TolvekSDKNativeRecommendWallView::registerClass();
    com_corvantis_veltrumTools::registerClass();
    TolvekSDKCustomWebView::registerClass();
}
