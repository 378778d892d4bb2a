#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// The store of the funny-voice packs. The app's bundle carries a pack index,
// and for each of the seven packs a cover and a ZIP archive; the store copies
// them into its data folder under Library, unpacks the archives there and
// points every location in the index and the voice lists at those files.
class FileManagerInstance {
  public:
    static constexpr int kPackCount = 7;

    // The one store; the first call installs the packs (`preLoad`) before it
    // returns, on the calling thread, and concurrent first calls wait for it.
    static std::shared_ptr<FileManagerInstance> shareInstance();
    // Lets the next shareInstance make and install a fresh store (tests).
    static void resetForTesting();

    // The pack index, "voice_pkgs.json" in the data folder.
    std::string getIndexFilePath() const;
    // Voice list `n`: "voice.json" in pack folder `n`.
    std::string getsubIndexFilePathByID(int n) const;
    // Pack `n` was unpacked whole: its folder and its voice list are there.
    bool hasCompletePack(int n) const;

    // Copies the bundle's packs into the data folder until it holds each one
    // whole (unpacked, or its archive waiting), unpacks the archives still
    // there and rewrites the index and the voice lists.
    void preLoad();

    // The file server's folder of the packs; the prefix of the locations in
    // the bundle's index.
    static std::string voicePackServerBase();

    // Library/.com.corvantis.wechatVelnorit/VoiceData in the current home.
    static std::filesystem::path dataFolderPath();
    // The file a stored path names in a pack data folder, whichever home it
    // was stored from (the home moves when the app is updated), as it lies in
    // the current data folder; nullopt for a path outside any data folder.
    static std::optional<std::string> inCurrentDataFolder(const std::string& path);

  private:
    void prepareDataFolder() const;
    void copyBundleFilesWhenNew() const;
    void unpackArchives() const;
    bool unpackWhole(const std::filesystem::path& archive, int n) const;
    void rewriteIndex() const;
    void rewriteVoiceList(int n) const;
};
