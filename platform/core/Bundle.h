#pragma once

#include "platform/core/StringsTable.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace core {

// A folder of resources: the app's bundle (`mainBundle`) or a sub-bundle
// inside it such as "TolvekSDKResource.bundle".
//
// Layout and lookup rules (the resource generator places files to match):
// - A resource is found by its file name anywhere below the bundle folder:
//   the top folder first, then the preferred language's "<lang>.lproj"
//   and "Base.lproj", then the other subfolders breadth-first in name order.
//   The first match wins, so names should be unique across the bundle.
// - Folders named "*.bundle" are sub-bundles: found by name (as the resource
//   "NAME.bundle" or through `subBundle`), never searched into by the parent.
//   Other "*.lproj" folders than the two above are not searched either.
// - A name holding "/" is a path relative to the bundle folder
//   ("TolvekSDKResource.bundle/close.png"); ".." is refused.
// - Strings tables: "<lang>.lproj/NAME.strings", then "Base.lproj/NAME.strings",
//   then "NAME.strings" at the top; the first table that has the key wins.
//   The preferred language is "zh-Hans" unless env VELNORIT_LANGUAGE says otherwise.
// - "Info.plist" at the top folder is the information dictionary.
//
// Thread-safe. Files are indexed once and re-indexed when a folder changes;
// Info.plist and each strings table are read once, at first use.
class Bundle {
  public:
    explicit Bundle(std::filesystem::path root);
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    // The app's bundle: the folder given to `setMainBundlePath`, else env
    // VELNORIT_RESOURCES, else a "resources" folder next to the executable
    // (or up to three folders above it), else "./resources".
    static Bundle& mainBundle();
    // Points the main bundle at a folder (the host's resources option).
    static void setMainBundlePath(const std::filesystem::path& root);
    // The folder the main bundle is found in at start (the rules above).
    static std::filesystem::path defaultMainBundlePath();
    // Points the main bundle back at that folder.
    static void resetMainBundlePath();

    std::filesystem::path bundlePath() const;

    // `type` is the extension without a dot; with an empty type, `name` is
    // the whole file name. nullopt when there is no such file.
    std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                         const std::string& type = {}) const;
    // A sub-bundle by folder name ("TolvekSDKResource.bundle"); nullptr when absent.
    std::shared_ptr<Bundle> subBundle(const std::string& name) const;

    // The whole Info.plist as json (an empty object when missing).
    nlohmann::json infoDictionary() const;
    // One value; null when absent.
    nlohmann::json infoValue(const std::string& key) const;
    // A text value; nullopt when absent or not a text.
    std::optional<std::string> infoString(const std::string& key) const;

    // The text for `key` in the strings table `table`; the key itself when
    // no table has it.
    std::string localizedString(const std::string& key, const std::string& table = "Localizable") const;

    std::string preferredLanguage() const;

  private:
    struct Index {
        std::map<std::string, std::filesystem::path> files; // file or sub-bundle name -> path
        std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>> folders;
        bool built = false;
    };

    void reset(const std::filesystem::path& root);
    void buildIndex() const;
    bool indexIsStale() const;
    std::optional<std::filesystem::path> findLocked(const std::string& fileName) const;
    std::vector<std::filesystem::path> searchOrder() const;

    mutable std::mutex mutex_;
    std::filesystem::path root_;
    mutable Index index_;
    mutable std::optional<nlohmann::json> info_;
    mutable std::map<std::string, std::vector<StringsTable>> tables_;
    mutable std::map<std::string, std::shared_ptr<Bundle>> subBundles_;
};

} // namespace core
