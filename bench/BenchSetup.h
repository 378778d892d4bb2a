#pragma once

// Set-up shared by the benchmarks: temporary folders and a minute of sound.
#include "platform/media/PcmFileWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A new temporary folder, removed when the process exits; empty when it
// cannot be made.
inline std::string temporaryFolder(const std::string& prefix) {
    static std::vector<std::string> made;
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    const char* dir = ::mkdtemp(tmpl.data());
    if (!dir) return {};
    if (made.empty()) {
        std::atexit([] {
            std::error_code ec;
            for (const auto& folder : made)
                std::filesystem::remove_all(folder, ec);
        });
    }
    made.push_back(dir);
    return dir;
}

// Writes a 60-s 44.1 kHz stereo WAV of a sine (the same on both channels):
// sample i of the interleaved data is amplitude * sin(i * step). False when
// the file cannot be written.
inline bool writeMinuteWav(const std::string& path, double amplitude, double step) {
    std::vector<int16_t> s(size_t(44100) * 60 * 2);
    for (size_t i = 0; i < s.size(); i += 2)
        s[i] = s[i + 1] = int16_t(amplitude * std::sin(double(i) * step));
    media::PcmFileWriter w;
    return w.open(path, media::PcmFileWriter::Container::WAV, 44100, 2, false) &&
           w.write(s.data(), 44100 * 60) && w.finish();
}

} // namespace bench
