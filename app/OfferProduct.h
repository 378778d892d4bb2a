#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// One promoted app of the online parameter "moreProduct" (its "stories"):
// a row of the More screen that earns points once the app is installed.
// Fields of the wrong type count as missing.
struct OfferProduct {
    std::string id;          // the app's URL scheme, without "://"
    std::string name;        // the row's title; also the award key
    std::string summary;     // the row's detail line
    std::string icon;        // the icon's address
    nlohmann::json score;    // a number or a numeric text; null when missing
    std::string downloadUrl; // the page that installs the app

    // The offers of the parameter's JSON text, in order; none when it is
    // missing, not JSON or has no "stories" list. Entries that are not
    // objects are skipped.
    static std::vector<OfferProduct> listFromParam(const std::optional<std::string>& text);
    static OfferProduct fromJson(const nlohmann::json& story);

    // "送%d积分" with pointsNow(); "" when that is none, so that a row never
    // promises what the return would not give.
    std::string scoreText() const;
    // The address whose opening proves the app is installed ("id://");
    // nullopt when "id" is not a plain URL scheme.
    std::optional<std::string> installProbeURL() const;
    // The points its install earns: the score's whole value, only when it
    // is positive and in range, the name may serve as an award key and has
    // not earned yet, the install page is a web page and the install can be
    // proved. nullopt: no reward.
    std::optional<int> awardPoints() const;
    // What its install would add to the balance now: the award, fewer near
    // the balance's top; nullopt when it earns nothing or the balance is full.
    std::optional<int> pointsNow() const;

    // Whether an offer's name may be an award key: not one of the app's or
    // the SDK's own user-defaults keys, nor the key of another award.
    static bool isOfferKeyAllowed(const std::string& name);
};
