#pragma once

// Builds ZIP archives and small voice-pack bundles for the store's tests.

#include <minizip/zip.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace packtest {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct ZipItem {
    std::string name;
    std::string data;
    unsigned unixMode = 0; // when set, written as a Unix entry with this mode
    bool stored = false;   // no compression, so the bytes appear as they are
};

inline bool writeZip(const fs::path& path, const std::vector<ZipItem>& items) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const ZipItem& item : items) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        info.external_fa = static_cast<uLong>(item.unixMode) << 16;
        uLong madeBy = item.unixMode ? (3u << 8) | 20 : 20;
        ok = zipOpenNewFileInZip4(zf, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  item.stored ? 0 : Z_DEFLATED, item.stored ? 0 : 6, 0, -MAX_WBITS,
                                  DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0) == ZIP_OK;
        if (ok && !item.data.empty())
            ok = zipWriteInFileInZip(zf, item.data.data(), static_cast<unsigned>(item.data.size())) == ZIP_OK;
        zipCloseFileInZip(zf);
        if (!ok) break;
    }
    zipClose(zf, nullptr);
    return ok;
}

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A bundle folder like the app's: Settings.json with the server base, the
// index "voice_pkgs.json", and per pack n "n.zip" and "n.zip.jpg". Pack n's
// archive holds "voice.json" with two voices and their files.
struct PackBundle {
    static constexpr const char* kBase = "http://files.test.invalid/wechatQuorelle_voice_v5";

    explicit PackBundle(fs::path root) : root(std::move(root)) {
        fs::create_directories(this->root);
        writeText(this->root / "Settings.json", json{{"voicePackServer.base", kBase}}.dump());
        json index = json::array();
        for (int n = 1; n <= 7; ++n) {
            std::string id = std::to_string(n);
            index.push_back({{"id", n},
                             {"name", "Pack " + id},
                             {"sortOrder", n},
                             {"cover", std::string(kBase) + "/" + id + ".zip.jpg"},
                             {"downloadUrl", std::string(kBase) + "/" + id + ".zip"}});
            writeText(this->root / (id + ".zip.jpg"), "cover " + id);
            writeArchive(n, voiceList(n));
        }
        writeText(this->root / "voice_pkgs.json", index.dump(1));
    }

    static json voiceList(int n) {
        std::string at = std::string(kBase) + "/" + std::to_string(n) + "/";
        json voices =
            json::array({json{{"name", "laugh"}, {"image", at + "laugh.png"}, {"mp3", at + "laugh.mp3"}},
                         json{{"name", "cry"}, {"image", at + "cry.png"}, {"mp3", at + "cry.mp3"}}});
        return json::array({json{{"id", n}, {"title", "Pack"}, {"voices", voices}}});
    }

    // Archive n with the given voice list and every file it names.
    void writeArchive(int n, const json& list, std::vector<ZipItem> extra = {}) const {
        std::vector<ZipItem> items{{"voice.json", list.dump(1)}};
        for (const char* f : {"laugh.png", "laugh.mp3", "cry.png", "cry.mp3"})
            items.push_back({f, std::string(f) + " of pack " + std::to_string(n)});
        items.insert(items.end(), extra.begin(), extra.end());
        writeZip(root / (std::to_string(n) + ".zip"), items);
    }

    fs::path root;
};

} // namespace packtest
