#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The points balance and the rules that award points: once a day, once
// ever, or on return to the app after rating it or installing an offered app.
// Also when the home screen may ask for a rating, the first run of a new
// build, the time of leaving the app, and the status bar around full-screen
// views. Main thread only.
//
// Dates are compared in whole seconds since 1970 (64-bit).
class CommentSlove {
  public:
    // The balance is a float, which holds every whole number up to 2^24
    // exactly: an award is never larger, and the balance stops there.
    static constexpr int kMaxBalance = 1 << 24;

    // The daily award: `points` under `key` unless `key` was awarded less
    // than 86401 s ago (then the alert "提示" with `title`, when not empty).
    // An award that the full balance refuses says so in an alert (both kinds).
    static void sloveScroesWithCheckAndMarksAndTitle(const std::string& key, int points,
                                                     const std::string& title);
    // The once-ever award: `points` under `key` unless `key` was ever awarded.
    static void sloveScroesWithAssessAndMarks(const std::string& key, int points);
    // The pending-reward check on return to the app: the once-ever award when
    // the pending scheme opens, or, without a scheme, after 21 s or more
    // away. A pending offer whose app is not installed yet stays pending for
    // the next return; otherwise the pending key and scheme are cleared.
    static void sloveScroesWithIsReachTimeAndMark(const std::string& key, int points);

    // An alert titled "温馨提示" with the given buttons and no delegate.
    static void showGainCoinAlertAndCancelButtonAndOKButton(const std::string& message,
                                                            const std::optional<std::string>& cancel,
                                                            const std::optional<std::string>& ok);

    // Asks the More screen to redraw the balance; nothing while none exists.
    static void updateScroes();
    // What `updateScroes` runs (the More screen sets it while it exists; an
    // empty function removes it).
    static void setUpdateScroesHandler(std::function<void()> handler);

    // Whether the home screen may ask for a rating now: yes at most once per 86400 s.
    static bool sloveEveryGood();
    // Records the time the app went to the background ("outSoftware").
    static void sloveExitProgramTime();
    // Yes once for each build newer than any that ran before. The values of
    // `firstRunValues` (key -> value) are stored in the same write as the
    // build number, so a build is never marked as run without them.
    static bool isFirstUserThisVersion(const nlohmann::json& firstRunValues = nlohmann::json::object());

    // Hide or show the status bar, on system versions 7.0 and later only.
    static void hideStatue();
    static void showStatue();

    // Not used by the app's screens.
    static void sloveLauchTime();
    static void sloveScroesWithEveryDay();
    static bool isBigVersionUpdate();

    // The balance ("adWallScroes", 0 when absent).
    static float scroes();
    // What an award of `points` adds to the balance now: all of them, fewer
    // near the top, none once it is full.
    static int pointsThatFit(int points);
    // Whether the balance takes no more points.
    static bool isBalanceFull();
    // Whether the once-ever award under `key` is still to be given: a key
    // that may be an award key and holds nothing yet.
    static bool isOnceEverAwardOpen(const std::string& key);
    // The alert's text when an award is refused because the balance is full
    // (a key of the localized strings).
    static constexpr const char* kBalanceFullText = "你的积分已满，无法再获得积分!";
    // Whether `key` may be used as an award key: not empty, and not one of
    // the app's or the SDK's user-defaults keys, which an award would
    // overwrite. An award is also refused while its key holds anything but
    // a date.
    static bool isAwardKeyAllowed(const std::string& key);
    // Whole seconds since 1970 of a date (truncated toward zero).
    static int64_t wholeSeconds(double secondsSince1970);

  private:
    static bool awardAllowed(const std::string& key, int points);
    static void giveAward(const std::string& key, int points);
};
