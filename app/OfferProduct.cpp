/*
 * Turns the "stories" list of an online parameter's JSON text into offers, and decides what each
 * offer's install may earn. awardPoints gates the reward in order: the name must pass
 * isOfferKeyAllowed, the id must form an install probe address, the download page must be a web
 * address, and CommentSlove must still allow the once-ever award for that name; only then is the
 * score converted. pointsNow then trims the award to what CommentSlove says still fits in the
 * balance, and scoreText shows exactly that figure, so the row's text and the award come from the
 * same calculation.
 */
#include "app/OfferProduct.h"

#include "app/CommentSlove.h"
#include "app/PendingReward.h"
#include "app/WebAddress.h"
#include "platform/core/Json.h"
#include "platform/core/UrlOpener.h"
#include "platform/services/JsonReader.h"

namespace {

// The keys of the app's other awards (rating, feedback, shares).
const char* const kOtherAwardKeys[] = {PendingReward::kRatingKey, "badAssessTime"};
constexpr const char* kShareAwardPrefix = "shareTime-";

// A missing key, or one whose value textAt does not return as text, gives "" rather than failing
// the whole offer.
std::string textOf(const nlohmann::json& object, const char* key) {
    const std::string* text = core::Json::textAt(object, key);
    return text ? *text : "";
}

} // namespace

std::vector<OfferProduct> OfferProduct::listFromParam(const std::optional<std::string>& text) {
    std::vector<OfferProduct> offers;
    if (!text) return offers;
    auto value = services::JsonReader::parseJson(*text);
    if (!value.is_object()) return offers;
    auto stories = value.find("stories");
    if (stories == value.end() || !stories->is_array()) return offers;
    // Non-object entries are dropped, so a row index counts only the usable entries.
    for (const auto& story : *stories)
        if (story.is_object()) offers.push_back(fromJson(story));
    return offers;
}

OfferProduct OfferProduct::fromJson(const nlohmann::json& story) {
    OfferProduct offer;
    if (!story.is_object()) return offer;
    offer.id = textOf(story, "id");
    offer.name = textOf(story, "name");
    offer.summary = textOf(story, "summary");
    offer.icon = textOf(story, "icon");
    offer.downloadUrl = textOf(story, "downloadUrl");
    auto score = story.find("score");
    // Only a text or a number is kept; anything else leaves score as null, which pointsFromOutside
    // rejects.
    if (score != story.end() && (score->is_string() || (score->is_number() && !score->is_boolean())))
        offer.score = *score;
    return offer;
}

std::string OfferProduct::scoreText() const {
    auto points = pointsNow();
    return points ? "送" + std::to_string(*points) + "积分" : "";
}

std::optional<std::string> OfferProduct::installProbeURL() const {
    // The probe address is the id followed by "://", with no path.
    std::string url = id + "://";
    auto scheme = core::UrlOpener::schemeOf(url);
    // The parsed scheme must be the whole id; an id that schemeOf cuts short or cannot parse gives
    // no probe address.
    if (!scheme || scheme->size() != id.size()) return std::nullopt;
    return url;
}

std::optional<int> OfferProduct::awardPoints() const {
    // An install page that cannot be opened leads to no install.
    if (!isOfferKeyAllowed(name) || !installProbeURL() || !WebAddress::isWeb(downloadUrl))
        return std::nullopt;
    // Once ever per name: an install after the award earns nothing.
    if (!CommentSlove::isOnceEverAwardOpen(name)) return std::nullopt;
    return PendingReward::pointsFromOutside(score);
}

std::optional<int> OfferProduct::pointsNow() const {
    auto points = awardPoints();
    if (!points) return std::nullopt;
    // If an award of 50 only fits as 0 because the balance is full, the result is nullopt instead
    // of offering 0.
    int fit = CommentSlove::pointsThatFit(*points);
    return fit > 0 ? std::optional<int>(fit) : std::nullopt;
}

bool OfferProduct::isOfferKeyAllowed(const std::string& name) {
    if (name.empty() || !CommentSlove::isAwardKeyAllowed(name)) return false;
    for (const char* key : kOtherAwardKeys)
        if (name == key) return false;
    // rfind from position 0 is a prefix test: "shareTime-wechat" is refused, while "myShareTime-"
    // is allowed.
    return name.rfind(kShareAwardPrefix, 0) != 0;
}
