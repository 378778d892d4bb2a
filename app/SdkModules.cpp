#include "app/SdkModules.h"

#include "TolvekSDK/NSNetOperation.h"

void SdkModules::registerAll() {
    // The ad-server client. The video module and the recommend wall register here as well.
    NSNetOperation::registerClass();
}
