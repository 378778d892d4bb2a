#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Image;
}

// A voice's icon by the name the lists store: a bundle image name, or the
// absolute path of an icon unpacked with a voice pack. The phone's
// named-image lookup takes both; a path is read only inside the voice data
// folder, so a stored list cannot point the app at other files.
class VoiceIcon {
  public:
    static std::shared_ptr<ui::Image> image(const std::string& name);
    // The icon's file: the path itself, or the bundle resource `name`
    // (with ".png" added when `addPng`). Nullopt when there is none.
    static std::optional<std::filesystem::path> file(const std::string& name, bool addPng);

  private:
    // The path inside the voice data folder, or nullopt for any other path.
    static std::optional<std::filesystem::path> packFile(const std::filesystem::path& path);
};
