/*
 * Writes each name/bytes pair as its own deflated entry at level 9, all stamped with one fixed
 * time, stopping at the first entry that fails to open or write but still closing the archive.
 */
#include "tools/make_resources/ZipWriter.h"

#include <cstring>
#include <minizip/zip.h>

namespace mkres {

bool writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        // 2015-06-01 12:00:00 as a DOS date/time.
        info.tmz_date = {0, 0, 12, 1, 5, 2015};
        // Packs years since 1980 into bits 25 and up, the month into bit 21, the day into bit 16
        // and the hour into bit 11; minutes and seconds stay zero.
        info.dosDate = (uLong(2015 - 1980) << 25) | (uLong(6) << 21) | (uLong(1) << 16) | (uLong(12) << 11);
        if (zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) !=
            ZIP_OK) {
            ok = false;
            break;
        }
        if (!data.empty() && zipWriteInFileInZip(zf, data.data(), unsigned(data.size())) != ZIP_OK)
            ok = false;
        zipCloseFileInZip(zf);
        if (!ok) break;
    }
    zipClose(zf, nullptr);
    return ok;
}

} // namespace mkres
