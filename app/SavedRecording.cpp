/*
 * Names, copies and encodes saved recordings. nameFor builds a name from local time and the
 * preset, keep copies an MP3 under that name into the folder, and encodeAndKeep first converts a
 * recording to MP3 through SloveRecord and then keeps the result.
 */
#include "app/SavedRecording.h"

#include "app/SloveRecord.h"
#include "platform/core/Clock.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <cstdio>

std::filesystem::path SavedRecording::folder() {
    return core::Paths::caches() / "SaveRecorders";
}

std::string SavedRecording::nameFor(int k, double wallTime) {
    // Calendar year and 24-hour clock, so that two saves 12 hours apart differ.
    core::DateParts d = core::Clock::current().localParts(wallTime);
    char name[64];
    // For k = 9 the name ends in "09.mp3": 21 characters of date, time and preset, then the
    // extension, 25 in all.
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d-%02d-%02d%02d.mp3", d.year, d.month, d.day, d.hour,
                  d.minute, d.second, k);
    return name;
}

std::string SavedRecording::nameForNow(int k) {
    return nameFor(k, core::Clock::current().wallTime());
}

std::optional<std::string> SavedRecording::keep(const std::string& mp3Path, int k) {
    auto dest = folder() / nameForNow(k);
    if (core::Files::copy(mp3Path, dest)) return dest.string();
    // Saved twice within one second: the file of that name already holds this voice.
    auto kept = core::Files::read(dest);
    // Both reads must succeed and match exactly. A differing file or an unreadable source falls
    // through to the warning and nullopt.
    if (kept && kept == core::Files::read(mp3Path)) return dest.string();
    core::Log::warn(
        "save: " + dest.filename().string() + " not kept: " +
        (core::Files::exists(dest) ? "a saved recording of that name exists" : "the copy failed"));
    return std::nullopt;
}

std::optional<std::string> SavedRecording::encodeAndKeep(const std::string& source, int k) {
    auto mp3 = SloveRecord::toMp3(source);
    if (!mp3) return std::nullopt;
    return keep(*mp3, k);
}
