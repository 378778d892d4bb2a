/*
 * Names each kind of SDK-server request by a fixed integer; no kind here is numbered 6 or 7.
 */
#pragma once

// Kinds of SDK-server request.
enum TolvekSDKRequestType : int {
    TolvekSDKRequestInstallReport = 0,
    TolvekSDKRequestReviewSwitch = 1,
    TolvekSDKRequestOnlineParameters = 2,
    TolvekSDKRequestCustomAd = 3,
    TolvekSDKRequestPlatformAdConfig = 4,
    TolvekSDKRequestRecommendWall = 5,
    TolvekSDKRequestRecommendWeb = 8,
};
