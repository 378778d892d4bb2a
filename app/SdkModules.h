#pragma once

// The in-house SDK's optional modules that this build carries. The SDK finds
// each by its class name when it starts, so all of them register before the
// SDK is first used.
class SdkModules {
  public:
    static void registerAll();
};
