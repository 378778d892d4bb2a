#pragma once
#include "TolvekSDK/TolvekSDKRequestType.h"
#include "platform/core/HttpRequest.h"
#include "platform/core/HttpResponse.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"
#include <chrono>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Stateless helpers of the SDK: the configuration file, its strings table,
// alerts, digests and the SDK-server requests.
class TolvekSDKUtilInner {
  public:
    // The configuration value at a key path from the file's root, or null.
    // A step that is missing or not a dictionary gives null (a wrong type is
    // logged).
    static nlohmann::json getValueFromConfig(const std::vector<std::string>& path);
    // The value as a text; nullopt when missing or not a text.
    static std::optional<std::string> configString(const std::vector<std::string>& path);

    static std::string getSDKLocalizeString(const std::string& key);
    // A one-button alert; shown on the main thread whatever thread asks.
    static void showAlertWithTitleAndMessage(const std::string& title, const std::string& message);
    static std::string md5(const std::string& text);
    // The steady moment `seconds` from now, and the seconds left before one
    // (negative once it has passed): a set of fetches ends by one deadline.
    static std::chrono::steady_clock::time_point deadlineAfter(double seconds);
    static double secondsLeft(std::chrono::steady_clock::time_point deadline);
    // Whether a reply value is a number as the phone's JSON reader gives
    // numbers: JSON numbers and the booleans (false 0, true 1).
    static bool isNumber(const nlohmann::json& value);
    // A reply value read as a switch: a boolean, or a non-zero number;
    // anything else is false.
    static bool boolOf(const nlohmann::json& value);
    // A JSON number, boolean (0/1) or numeric text as a whole number, cut
    // toward zero; 0 for anything else and for numbers no 64-bit integer can hold.
    static long long integerOf(const nlohmann::json& value);
    // False for a number that no integer holds (beyond the 64-bit range, not
    // finite), which integerOf reads as 0; true for everything else.
    static bool fitsInteger(const nlohmann::json& value);
    // A whole number as a record from a server must hold it: a JSON number
    // within the 64-bit range (a fraction cut toward zero), a boolean (0/1)
    // or a text of digits with an optional sign. nullopt for anything else
    // (null, "", "x", "7x", lists, objects, numbers out of range).
    static std::optional<long long> wholeNumberOf(const nlohmann::json& value);
    // A record's field read by wholeNumberOf; `absent` when the record has
    // no such key. nullopt (a malformed value) means the record is skipped.
    static std::optional<long long> wholeNumberField(const nlohmann::json& record, const char* key,
                                                     long long absent);

    // The request of a kind, ready to send; nullopt when none can be built.
    static std::optional<core::HttpRequest> getSDKRequestByTypeWithObj(int type, const nlohmann::json& obj);
    // "/?" and the text pairs of the dictionary; null assign/split mean "=" and "&".
    // Keys and values are percent-encoded.
    static std::string createQueryStringAssignSplit(const nlohmann::ordered_json& pairs,
                                                    const std::optional<std::string>& assign,
                                                    const std::optional<std::string>& split);
    static std::string getUserAgent();
    static std::string getIDFA();
    // Scheme and host of the SDK server (deployment setting).
    static std::string getServerAPI();
    static ui::Size getScreenSizeForOriented(int orientation);
    // A jump URL as opened: unchanged when it has a scheme ("://"), else "http://" in front.
    static std::string jumpURLText(const std::string& url);
    // A transport failure in words that name no server (the transport's own
    // text carries the host and port).
    static std::string transportFailureText(core::HttpError error);

    // Seconds a request to the SDK server may take in all.
    static constexpr double kRequestTimeout = 15.0;
    static constexpr double kConnectTimeout = 8.0;
    // Seconds the start-up fetches may take together.
    static constexpr double kStartupDeadline = 30.0;
};
