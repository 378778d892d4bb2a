#include "app/FileManagerInstance.h"

#include "app/ZipExtractor.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileFaults.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/core/SharedInstance.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

const char* kIndexName = "voice_pkgs.json";
const char* kVoiceListName = "voice.json";

std::string coverName(int n) {
    return std::to_string(n) + ".zip.jpg";
}
std::string archiveName(int n) {
    return std::to_string(n) + ".zip";
}

// The file's JSON; nullopt when it is missing, not JSON, or too large or deep.
std::optional<json> readJson(const fs::path& path) {
    return core::Json::readFile(path);
}

bool writeJson(const fs::path& path, const json& value) {
    return core::Files::writeAtomic(path, core::Json::write(value));
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool flushFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = core::FileFaults::allow(core::FileFaults::Op::Sync) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Points a voice's location at the file of the same name in `packFolder`.
// A location whose last piece is "", "." or ".." names no file there and is removed.
void relocate(json& voice, const char* key, const fs::path& packFolder) {
    auto it = voice.find(key);
    if (it == voice.end() || !it->is_string()) return;
    const std::string& text = it->get_ref<const std::string&>();
    std::string last = text.substr(text.rfind('/') == std::string::npos ? 0 : text.rfind('/') + 1);
    fs::path file;
    if (core::Paths::joinPiece(packFolder, last, file))
        *it = file.string();
    else
        voice.erase(it);
}

} // namespace

std::shared_ptr<FileManagerInstance> FileManagerInstance::shareInstance() {
    return core::SharedInstance<FileManagerInstance>::ofProcess().get([] {
        auto store = std::make_shared<FileManagerInstance>();
        store->preLoad();
        return store;
    });
}

void FileManagerInstance::resetForTesting() {
    core::SharedInstance<FileManagerInstance>::ofProcess().reset();
}

fs::path FileManagerInstance::dataFolderPath() {
    return core::Paths::library() / ".com.corvantis.wechatVelnorit" / "VoiceData";
}

std::optional<std::string> FileManagerInstance::inCurrentDataFolder(const std::string& path) {
    static const std::string marker = "/.com.corvantis.wechatVelnorit/VoiceData/";
    const size_t at = path.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    const std::string rest = path.substr(at + marker.size());
    // Piece by piece, so that no stored path leads out of the folder.
    fs::path file = dataFolderPath();
    for (size_t start = 0;;) {
        const size_t slash = rest.find('/', start);
        fs::path joined;
        if (!core::Paths::joinPiece(file, rest.substr(start, slash - start), joined)) return std::nullopt;
        file = std::move(joined);
        if (slash == std::string::npos) return file.string();
        start = slash + 1;
    }
}

std::string FileManagerInstance::getIndexFilePath() const {
    return (dataFolderPath() / kIndexName).string();
}

std::string FileManagerInstance::getsubIndexFilePathByID(int n) const {
    return (dataFolderPath() / std::to_string(n) / kVoiceListName).string();
}

std::string FileManagerInstance::voicePackServerBase() {
    std::string base = core::Settings::getString("voicePackServer.base").value_or("");
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

void FileManagerInstance::preLoad() {
    core::Log::debug("voice packs: preparing " + dataFolderPath().string());
    prepareDataFolder();
    copyBundleFilesWhenNew();
    unpackArchives();
    rewriteIndex();
    for (int n = 1; n <= kPackCount; ++n)
        rewriteVoiceList(n);
}

void FileManagerInstance::prepareDataFolder() const {
    fs::path folder = dataFolderPath();
    std::error_code ec;
    auto status = fs::symlink_status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) core::Files::remove(folder);
    if (!fs::is_directory(fs::symlink_status(folder, ec))) core::Files::createFolder(folder);
}

// The folder is filled once it holds the index and, for every pack the bundle
// carries, either the pack unpacked whole or its archive whole and waiting to
// be unpacked. Copies are atomic, so a first launch cut short leaves some of
// these missing, and the next launch copies what is not there; a filled folder
// is not copied into again.
void FileManagerInstance::copyBundleFilesWhenNew() const {
    fs::path folder = dataFolderPath();
    const core::Bundle& bundle = core::Bundle::mainBundle();
    bool filled = !bundle.pathForResource(kIndexName) || isRegularFile(folder / kIndexName);
    for (int n = 1; n <= kPackCount; ++n) {
        auto archive = bundle.pathForResource(archiveName(n));
        if (!archive || hasCompletePack(n)) continue;
        fs::path copied = folder / archiveName(n);
        if (isRegularFile(copied) && core::Files::size(copied) == core::Files::size(*archive)) continue;
        // Not the bundle's archive whole: copied again below.
        core::Files::remove(copied);
        filled = false;
    }
    if (filled) return;
    auto copy = [&](const std::string& name) {
        if (auto from = bundle.pathForResource(name)) core::Files::copy(*from, folder / name);
    };
    copy(kIndexName);
    for (int n = 1; n <= kPackCount; ++n) {
        copy(coverName(n));
        copy(archiveName(n));
    }
}

void FileManagerInstance::unpackArchives() const {
    fs::path folder = dataFolderPath();
    for (int n = 1; n <= kPackCount; ++n) {
        fs::path archive = folder / archiveName(n);
        if (!core::Files::exists(archive)) continue; // unpacked at an earlier launch
        if (unpackWhole(archive, n))
            core::Files::remove(archive);
        else
            core::Log::warn("voice packs: " + archiveName(n) +
                            " could not be unpacked; kept for the next launch");
    }
}

// Unpacks into a staging folder beside pack folder `n` and renames it into
// place only once the whole archive is written, so a pack folder is never half
// there. Leftovers of an interrupted run are cleared first.
bool FileManagerInstance::unpackWhole(const fs::path& archive, int n) const {
    fs::path folder = dataFolderPath();
    fs::path pack = folder / std::to_string(n);
    fs::path staging = folder / ("." + std::to_string(n) + ".unpacking");
    fs::path old = folder / ("." + std::to_string(n) + ".replaced");
    core::Files::remove(staging);
    core::Files::remove(old);

    ZipExtractor extractor;
    extractor.openArchive(archive);
    bool unpacked = extractor.extractAll(staging, true);
    extractor.closeArchive();
    if (unpacked && core::Files::exists(pack)) {
        // A pack already there (the archive was copied again) is replaced whole.
        unpacked = core::Files::rename(pack, old);
    }
    if (unpacked) unpacked = core::Files::rename(staging, pack);
    core::Files::remove(staging);
    core::Files::remove(old);
    // The new name is on the disk before the archive goes.
    return unpacked && flushFolder(folder);
}

bool FileManagerInstance::hasCompletePack(int n) const {
    if (n < 1) return false;
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(dataFolderPath() / std::to_string(n), ec)) &&
           fs::is_regular_file(fs::symlink_status(getsubIndexFilePathByID(n), ec));
}

void FileManagerInstance::rewriteIndex() const {
    fs::path path = getIndexFilePath();
    auto index = readJson(path);
    // A missing or broken index is left as it is rather than replaced by an empty one.
    if (!index || !index->is_array()) return;
    std::string base = voicePackServerBase();
    std::string folder = dataFolderPath().string();
    json rewritten = json::array();
    for (const json& element : *index) {
        if (!element.is_object()) continue;
        json entry = element;
        for (const char* key : {"cover", "downloadUrl"}) {
            auto it = entry.find(key);
            if (it != entry.end() && it->is_string()) replaceAll(it->get_ref<std::string&>(), base, folder);
        }
        rewritten.push_back(std::move(entry));
    }
    writeJson(path, rewritten);
}

void FileManagerInstance::rewriteVoiceList(int n) const {
    fs::path path = getsubIndexFilePathByID(n);
    auto list = readJson(path);
    // Only a list of the expected shape is rewritten; anything else is left alone.
    if (!list || !list->is_array() || list->empty() || !list->front().is_object()) return;
    json first = list->front();
    auto voices = first.find("voices");
    if (voices == first.end() || !voices->is_array()) return;
    fs::path packFolder = dataFolderPath() / std::to_string(n);
    for (json& voice : *voices) {
        if (!voice.is_object()) continue;
        relocate(voice, "image", packFolder);
        relocate(voice, "mp3", packFolder);
    }
    writeJson(path, json::array({std::move(first)}));
}
