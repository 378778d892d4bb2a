#pragma once

// Names of the notifications the SDK posts (main queue, no sender).
inline constexpr const char* TolvekSDKFetchedAllDataNotification = "__sdk__Fetched_all_data__";
inline constexpr const char* TolvekSDKReviewSwitchNotification = "__sdk__ReviewSwitch__";
inline constexpr const char* TolvekSDKCustomAdNotification = "__sdk__CustomAd__";
inline constexpr const char* TolvekSDKRecommendWallNotification = "__sdk__RecommendWall__";
inline constexpr const char* TolvekSDKAdPlatformConfigNotification = "__sdk__AdPlatformConfig__";
