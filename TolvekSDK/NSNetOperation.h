#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The ad-server client: fetches the video and mediation configurations,
// keeps them in the user defaults and applies each with one random draw per
// process. Reached by the facade through the class registry.
class NSNetOperation {
  public:
    // Registers the class "NSNetOperation" (answering "systemOperation").
    static void registerClass();

    static void systemOperation();
    static void fetchVideoData();
    static void fetchNormalAdData();
    static void dealVideoData();
    static void dealNormalAdData();
    static void initializeVideo();
    static nlohmann::json getValueFromConfig(const std::vector<std::string>& path);

    // The draws (shared with the video module) use random() unless a test
    // gives its own source.
    static void setRandomSourceForTesting(std::function<long()> source);
    // Forgets this process's draws and the test's random source (tests).
    static void resetForTesting();
};
