#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The award to test when the app becomes active again, set just before the
// app sends the user to the store (rating) or to an offer's download page.
// Lives only in the process; main thread only.
extern std::string pendingRewardKey;    // the award key; empty means none
extern int pendingRewardPoints;         // the points of that award
extern std::string pendingRewardScheme; // proves an install when it opens; empty: time away decides

class PendingReward {
  public:
    // The store rating's award.
    static constexpr const char* kRatingKey = "goodAssessTime";
    static constexpr int kRatingPoints = 100;

    // Sets all three at once.
    static void set(const std::string& key, int points, const std::string& scheme);
    // Whether a pending reward waits for the return to the app.
    static bool isSet() { return !pendingRewardKey.empty(); }
    // Opens the store's page at `url`; the rating's award then waits for the
    // return to the app, and only when the page could be opened.
    static void rateAt(const std::string& url);

    // Points given by an outside source (an offer's "score": a number or a
    // numeric text), as their integer value. nullopt unless that value is
    // positive and no more than the balance holds exactly, so a bad value
    // never reaches the balance.
    static std::optional<int> pointsFromOutside(const nlohmann::json& value);
};
