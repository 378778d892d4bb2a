#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Files.h"
#include "platform/core/Group.h"
#include "platform/core/Http.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Queue.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/ImageDecoder.h"
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::atomic<double> wallDeadlineSeconds{TolvekSDKRecommendWallCache::kDeadline};

const char* sectionFor(long long category) {
    switch (category) {
    case 0:
        return "bannerItems";
    case 1:
        return "goodItems";
    case 2:
        return "hotItems";
    default:
        return nullptr;
    }
}

std::optional<std::string> text(const json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// One listed item: its section's entry and the pictures to fetch for it.
struct Listing {
    const char* section;
    json entry;
    std::vector<std::string> pictures;
};

// The item's entry with the local paths of its pictures: "showName", "icon"
// and "jumpUrl" up to the first one missing; a banner's "icon" stays the
// server's URL.
Listing listingOf(const json& item, const char* section) {
    bool banner = section == std::string("bannerItems");
    auto name = text(item, "showName"), icon = text(item, "icon"), jump = text(item, "jumpUrl");
    Listing listing{section, json::object(), {}};
    json& entry = listing.entry;
    if (name) {
        entry["showName"] = *name;
        if (icon) {
            entry["icon"] = *icon;
            if (jump) entry["jumpUrl"] = *jump;
        }
    }
    auto picture = [&](const char* key, const std::optional<std::string>& url) {
        if (!url) return;
        entry[key] = TolvekSDKRecommendWallCache::localPath(*url).string();
        listing.pictures.push_back(*url);
    };
    if (banner) {
        picture("horizontalImage", text(item, "horizontalImage"));
        picture("verticalImage", text(item, "verticalImage"));
    } else {
        picture("icon", icon);
    }
    return listing;
}

} // namespace

void TolvekSDKRecommendWallCache::setDeadline(double seconds) {
    wallDeadlineSeconds = seconds;
}

const char* TolvekSDKRecommendWallCache::sectionOf(const json& item) {
    if (!item.is_object()) return nullptr;
    auto flag = TolvekSDKUtilInner::wholeNumberField(item, "flag", 0);
    auto category = TolvekSDKUtilInner::wholeNumberField(item, "category", 0);
    if (!flag || *flag == 4 || !category) return nullptr;
    return sectionFor(*category);
}

std::function<bool(const json&)> TolvekSDKRecommendWallCache::listCut() {
    // Per section (and for elements of none, under null), how many were kept.
    auto kept = std::make_shared<std::map<const char*, size_t>>();
    return [kept](const json& element) { return (*kept)[sectionOf(element)]++ < kMaxSectionEntries; };
}

fs::path TolvekSDKRecommendWallCache::cacheFolder() {
    return core::Paths::caches() / ".com_corvantis_tolveksdk" / ".recommendWallCache";
}

fs::path TolvekSDKRecommendWallCache::localPath(const std::string& url) {
    return cacheFolder() / TolvekSDKUtilInner::md5(url);
}

bool TolvekSDKRecommendWallCache::isCachedImagePath(const std::string& path) {
    fs::path p(path);
    if (!p.is_absolute()) return false;
    p = p.lexically_normal();
    std::string name = p.filename().string();
    return !name.empty() && name != "." && name != ".." &&
           p.parent_path() == cacheFolder().lexically_normal();
}

std::optional<std::string> TolvekSDKRecommendWallCache::readImageFile(const json& path) {
    if (!path.is_string() || !isCachedImagePath(path.get<std::string>())) return std::nullopt;
    return core::Files::read(path.get<std::string>());
}

void TolvekSDKRecommendWallCache::build(TolvekSDKServerCenter& center) {
    prepareFolders();
    auto queue = core::Queue::serial("TolvekSDKFetchRecommendWallCache");
    auto group = core::Group::create();
    center.setRecommendWallCache(json::object());
    auto self = center.shared_from_this();
    // One deadline for all the list's pictures: a host that stalls or
    // trickles holds the work back no longer than that.
    auto deadline = TolvekSDKUtilInner::deadlineAfter(wallDeadlineSeconds.load());
    // The list is read and walked on the serial queue, not here.
    group->async(queue, [self, deadline] { fill(*self, self->recommendWallData(), deadline); });
    group->notify(core::Queue::main(), [self] {
        // The cache holds the server's texts: one bounded line.
        core::Log::info("test result -- " +
                        core::Log::safeText(core::Json::write(forLog(self->recommendWallCache()))));
    });
}

void TolvekSDKRecommendWallCache::prepareFolders() {
    fs::path folder = core::Paths::library();
    for (const char* inner : {"", "Caches", ".com_corvantis_tolveksdk", ".recommendWallCache"}) {
        if (*inner) folder /= inner;
        if (!core::Files::exists(folder))
            core::Files::createFolder(folder);
        else if (!core::Files::isFolder(folder))
            // Removed only; the folder is made at the next start.
            core::Files::remove(folder);
    }
}

void TolvekSDKRecommendWallCache::fill(TolvekSDKServerCenter& center, const json& list, Deadline deadline) {
    if (!list.is_array()) return;
    // Every entry is listed before any picture is fetched, so a wall opened
    // meanwhile shows every name. Each section keeps the server's order; a
    // later item of a name replaces the earlier one, at its own place.
    std::vector<Listing> listed;
    std::map<const char*, size_t> taken;
    json cache = json::object();
    for (const auto& item : list) {
        const char* section = sectionOf(item);
        // A full section takes no more.
        if (!section || taken[section]++ >= kMaxSectionEntries) continue;
        listed.push_back(listingOf(item, section));
        json& entries = cache[section];
        if (!entries.is_array()) entries = json::array();
        const json& entry = listed.back().entry;
        if (entry.contains("showName"))
            std::erase_if(entries.get_ref<json::array_t&>(),
                          [&](const json& e) { return e.value("showName", json()) == entry["showName"]; });
        entries.push_back(entry);
    }
    center.setRecommendWallCache(cache);
    // Many items may name one picture: it is fetched and checked once a start.
    std::unordered_set<std::string> fetched;
    for (const auto& listing : listed)
        for (const auto& url : listing.pictures)
            if (fetched.insert(url).second) fetchImage(url, deadline);
}

std::string TolvekSDKRecommendWallCache::fetchImage(const std::string& url, Deadline deadline) {
    fs::path path = localPath(url);
    double left = TolvekSDKUtilInner::secondsLeft(deadline);
    // Below a few milliseconds a request could not even connect (and 0 would mean no limit).
    if (left < 0.01) return path.string();
    if (core::Files::isFolder(path)) {
        core::Files::remove(path);
        download(url, path, left);
    } else if (!core::Files::exists(path)) {
        download(url, path, left);
    }
    return path.string();
}

bool TolvekSDKRecommendWallCache::download(const std::string& url, const fs::path& path, double seconds) {
    auto scheme = core::UrlOpener::schemeOf(url);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
    auto request = core::HttpRequest::get(url);
    request.maxReplyBytes = kMaxImageBytes;
    request.timeout = std::min(TolvekSDKUtilInner::kRequestTimeout, seconds);
    request.connectTimeout = std::min(TolvekSDKUtilInner::kConnectTimeout, seconds);
    auto response = core::Http::send(request);
    if (!response.ok() || response.status < 200 || response.status > 299 || response.body.empty())
        return false;
    // The header's size is checked before any pixel is decoded; then the
    // picture's first rows, so that what is kept is a picture, at a cost
    // that does not grow with its size.
    auto size = ui::ImageDecoder::dimensions(response.body);
    if (!size || size->first > kMaxImageSide || size->second > kMaxImageSide) return false;
    if (!ui::ImageDecoder::looksDecodable(response.body)) return false;
    return core::Files::writeAtomic(path, response.body);
}

// The dictionary as logged: every URL (the promoted apps' links and the
// image host's address) is left out.
json TolvekSDKRecommendWallCache::forLog(const json& value) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        return s.find("://") != std::string::npos && core::UrlOpener::schemeOf(s) ? json("<url>") : value;
    }
    if (!value.is_structured()) return value;
    json out = value;
    for (auto& element : out)
        element = forLog(element);
    return out;
}
