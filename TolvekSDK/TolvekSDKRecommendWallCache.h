#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>

class TolvekSDKServerCenter;

// The wall's local data: the cross-promotion pictures downloaded once into
// Library/Caches/.com_corvantis_tolveksdk/.recommendWallCache (one file per
// URL, named by its digest) and the server centre's `recommendWallCache`,
// the promoted apps by section ("bannerItems", "goodItems", "hotItems")
// with local paths in place of the picture URLs.
class TolvekSDKRecommendWallCache {
  public:
    // Main queue, once the start-up fetches have ended: makes the folders,
    // empties the dictionary and queues one job per listed item on the
    // serial queue "TolvekSDKFetchRecommendWallCache".
    static void build(TolvekSDKServerCenter& center);

    static std::filesystem::path cacheFolder();
    // The local file of a picture URL (whether or not it was downloaded).
    static std::filesystem::path localPath(const std::string& url);
    // True for a path naming a file directly inside the cache folder: the
    // only picture files the wall reads.
    static bool isCachedImagePath(const std::string& path);
    // The bytes of a picture file named by an entry; nullopt for a value
    // that is no text, a path outside the cache folder or an unreadable file.
    static std::optional<std::string> readImageFile(const nlohmann::json& path);

    static constexpr size_t kMaxImageBytes = 8u << 20;
    static constexpr int kMaxImageSide = 4096;
    // Items a section takes (the later ones are neither listed nor
    // downloaded), and entries a wall shows of a section.
    static constexpr size_t kMaxSectionEntries = 100;

  private:
    // Per section, how many listed items carried each name (serial queue).
    using NamesSeen = std::map<std::string, std::unordered_map<std::string, size_t>>;

    static void prepareFolders();
    static void runItemJob(TolvekSDKServerCenter& center, const nlohmann::json& item, NamesSeen& names);
    // The picture's local path; downloads it when no file is there, unless
    // its address was refused earlier in this start.
    static std::string fetchImage(const std::string& url);
    // Writes the picture only for a 2xx http(s) reply that decodes within the caps.
    static bool download(const std::string& url, const std::filesystem::path& path);
    static nlohmann::json forLog(const nlohmann::json& value);
};
