#pragma once
#include <memory>

namespace core {
class Object;
}

// The SDK's optional modules, found by class name in the class registry when
// asked for. Each is null while the build carries no such module.
class TolvekSDKModules {
  public:
    // The video module ("TolvekSDKVideoExtend"), made on the first ask.
    static std::shared_ptr<core::Object> video();
    // The ad-mediation helper ("sdkMogoHelper").
    static std::shared_ptr<core::Object> mediationHelper();
    // The floating-button helper ("OvixOperator").
    static std::shared_ptr<core::Object> ovixHelper();
};
