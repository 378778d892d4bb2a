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
#include <mutex>
#include <unordered_set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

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

// The section's list in the cache, made an empty list when it is missing or no list.
json& listIn(json& cache, const char* section) {
    if (!cache.is_object()) cache = json::object();
    json& list = cache[section];
    if (!list.is_array()) list = json::array();
    return list;
}

// The addresses whose picture this start refused: many items may name one,
// and each is fetched and checked once a start.
class RefusedPictures {
  public:
    static RefusedPictures& shared() {
        static auto* refused = new RefusedPictures();
        return *refused;
    }
    bool has(const std::string& url) {
        std::lock_guard lock(mutex_);
        return urls_.count(url) > 0;
    }
    void add(const std::string& url) {
        std::lock_guard lock(mutex_);
        urls_.insert(url);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        urls_.clear();
    }

  private:
    std::mutex mutex_;
    std::unordered_set<std::string> urls_;
};

} // namespace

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
    RefusedPictures::shared().clear();
    auto queue = core::Queue::serial("TolvekSDKFetchRecommendWallCache");
    auto group = core::Group::create();
    center.setRecommendWallCache(json::object());
    auto self = center.shared_from_this();
    json list = center.recommendWallData();
    auto names = std::make_shared<NamesSeen>();
    std::map<std::string, size_t> taken;
    if (list.is_array()) {
        for (const auto& item : list) {
            if (!item.is_object()) continue;
            auto flag = item.find("flag");
            if (flag != item.end() && TolvekSDKUtilInner::integerOf(*flag) == 4) continue;
            auto category = item.find("category");
            const char* section =
                sectionFor(category == item.end() ? 0 : TolvekSDKUtilInner::integerOf(*category));
            // Items of no section would do nothing; a full section takes no more.
            if (!section || taken[section]++ >= kMaxSectionEntries) continue;
            group->async(queue, [self, item, names] { runItemJob(*self, item, *names); });
        }
    }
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

void TolvekSDKRecommendWallCache::runItemJob(TolvekSDKServerCenter& center, const json& item,
                                             NamesSeen& names) {
    auto name = text(item, "showName"), icon = text(item, "icon"), jump = text(item, "jumpUrl");
    auto category = item.find("category");
    const char* section = sectionFor(category == item.end() ? 0 : TolvekSDKUtilInner::integerOf(*category));
    if (!section) return;
    bool banner = section == std::string("bannerItems");
    std::optional<std::string> horizontal, vertical;
    if (banner) horizontal = text(item, "horizontalImage"), vertical = text(item, "verticalImage");

    // Listed at once with the remote URLs, so the section keeps the server's order.
    json entry = json::object();
    if (name) {
        entry["showName"] = *name;
        if (icon) {
            entry["icon"] = *icon;
            if (jump) entry["jumpUrl"] = *jump;
        }
    }
    if (horizontal) entry["horizontalImage"] = *horizontal;
    if (vertical) entry["verticalImage"] = *vertical;
    size_t own = 0;
    center.editRecommendWallCache([&](json& cache) {
        json& list = listIn(cache, section);
        own = list.size();
        list.push_back(entry);
    });

    std::optional<std::string> iconPath, horizontalPath, verticalPath;
    if (!banner && icon) iconPath = fetchImage(*icon);
    if (horizontal) horizontalPath = fetchImage(*horizontal);
    if (vertical) verticalPath = fetchImage(*vertical);
    auto rewrite = [&](json e) {
        if (iconPath) e["icon"] = *iconPath;
        if (horizontalPath) e["horizontalImage"] = *horizontalPath;
        if (verticalPath) e["verticalImage"] = *verticalPath;
        return e;
    };

    // The latest entry of a name replaces the earlier ones, at the end. Only
    // a name listed before needs a search of the list; otherwise the entry
    // just appended is the one replaced.
    bool listedBefore = name && names[section][*name]++ > 0;
    center.editRecommendWallCache([&](json& cache) {
        json& list = listIn(cache, section);
        auto& entries = list.get_ref<json::array_t&>();
        auto sameName = [&](const json& e) { return e.is_object() && e.value("showName", json()) == *name; };
        if (name) {
            if (!listedBefore && !entries.empty() && sameName(entries.back()))
                entries.pop_back();
            else
                std::erase_if(entries, sameName);
            entries.push_back(rewrite(entry));
        } else if (own < entries.size()) {
            // A nameless entry is rewritten in place, so it never keeps the remote URLs.
            entries[own] = rewrite(entries[own]);
        }
    });
}

std::string TolvekSDKRecommendWallCache::fetchImage(const std::string& url) {
    fs::path path = localPath(url);
    bool wanted = true;
    if (core::Files::isFolder(path))
        core::Files::remove(path);
    else
        wanted = !core::Files::exists(path);
    auto& refused = RefusedPictures::shared();
    if (wanted && !refused.has(url) && !download(url, path)) refused.add(url);
    return path.string();
}

bool TolvekSDKRecommendWallCache::download(const std::string& url, const fs::path& path) {
    auto scheme = core::UrlOpener::schemeOf(url);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
    auto request = core::HttpRequest::get(url);
    request.maxReplyBytes = kMaxImageBytes;
    request.timeout = TolvekSDKUtilInner::kRequestTimeout;
    request.connectTimeout = TolvekSDKUtilInner::kConnectTimeout;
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
