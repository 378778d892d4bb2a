#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class TolvekSDKServerCenter;

// The wall's local data: the cross-promotion pictures downloaded once into
// Library/Caches/.com_corvantis_tolveksdk/.recommendWallCache (one file per
// URL, named by its digest) and the server centre's `recommendWallCache`,
// the promoted apps by section ("bannerItems", "goodItems", "hotItems")
// with local paths in place of the picture URLs.
class TolvekSDKRecommendWallCache {
  public:
    // Main queue, once the start-up fetches have ended: makes the folders,
    // empties the dictionary and queues the list's work on the serial queue
    // "TolvekSDKFetchRecommendWallCache": every entry is listed at once with
    // its pictures' local paths, then the pictures are downloaded one at a
    // time until the list's deadline.
    static void build(TolvekSDKServerCenter& center);
    // Seconds the pictures of one list may take in all (tests shorten it);
    // read when a build starts.
    static void setDeadline(double seconds);

    // The section key of a listed item ("bannerItems", "goodItems",
    // "hotItems"); null for an element that is no object, an item flagged 4,
    // of a category outside 0-2, or whose "flag" or "category" is no whole
    // number. A missing category reads as 0, a missing flag as none.
    static const char* sectionOf(const nlohmann::json& item);
    // A keeper of elements for reading one list: true for the first
    // kMaxSectionEntries items of each section and as many elements of no
    // section, false for every later one.
    static std::function<bool(const nlohmann::json&)> listCut();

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
    static constexpr double kDeadline = 60.0;

  private:
    using Deadline = std::chrono::steady_clock::time_point;

    static void prepareFolders();
    // Serial queue: lists the sections, then fetches the listed pictures.
    static void fill(TolvekSDKServerCenter& center, const nlohmann::json& list, Deadline deadline);
    // The picture's local path; downloads it when no file is there and the
    // deadline has not passed.
    static std::string fetchImage(const std::string& url, Deadline deadline);
    // Writes the picture only for a 2xx http(s) reply that decodes within the
    // caps, received within `seconds`.
    static bool download(const std::string& url, const std::filesystem::path& path, double seconds);
    static nlohmann::json forLog(const nlohmann::json& value);
};
