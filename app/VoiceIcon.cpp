/*
 * Resolves a stored icon name to an image or a file. Relative names go to the bundle. Absolute
 * paths are used only after a lexical check that they lie inside the voice data folder.
 */
#include "app/VoiceIcon.h"

#include "app/FileManagerInstance.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Image.h"

namespace fs = std::filesystem;

std::optional<fs::path> VoiceIcon::packFile(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    fs::path inside = normal.lexically_relative(FileManagerInstance::dataFolderPath());
    // After normalising, a path outside the folder relates to it as an empty or ".."-prefixed
    // path, and is refused.
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return normal;
}

std::shared_ptr<ui::Image> VoiceIcon::image(const std::string& name) {
    fs::path path(name);
    if (!path.is_absolute()) return ui::Image::imageNamed(name);
    auto file = packFile(path);
    return file ? ui::Image::imageWithContentsOfFile(*file) : nullptr;
}

std::optional<fs::path> VoiceIcon::file(const std::string& name, bool addPng) {
    fs::path path(name);
    if (path.is_absolute()) return packFile(path);
    return core::Bundle::mainBundle().pathForResource(addPng ? name + ".png" : name);
}
