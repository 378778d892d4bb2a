#pragma once
#include "platform/core/Object.h"

// Unpacks the facade's styled video-button request and hands it to the video
// module. Found by the facade as the class "TolvekSDKVideoExtendBridge".
class TolvekSDKVideoExtendBridge {
  public:
    static void registerClass();
    // `request`: "style", "ui", "model" (ints), "wstep", "hstep", "xoffset",
    // "yoffset" (floats) as data, the completion block as the block.
    static void bridgeToshowVideoAdBtn(const core::Value& request);
};
