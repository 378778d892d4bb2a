#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace mkres {

// Builds every resource the manifest lists into the bundle folder.
class Generator {
  public:
    Generator(std::filesystem::path bundle, nlohmann::json manifest);

    // Makes the entries whose name contains `filter` (all when empty); false on any failure.
    bool run(const std::string& filter);

  private:
    bool make(const std::string& name, const nlohmann::json& entry);
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
    bool writeText(const std::string& name, const std::string& text);

    std::vector<uint8_t> image(const nlohmann::json& entry);
    std::vector<uint8_t> gif(const nlohmann::json& entry);
    std::vector<uint8_t> cover(const std::string& name, const nlohmann::json& entry);
    std::vector<uint8_t> sceneSound(const std::string& name);
    std::vector<uint8_t> introSound();
    bool voicePack(const std::string& name);
    std::string packIndex();
    std::string serverBase() const;

    std::filesystem::path bundle_;
    nlohmann::json manifest_;
};

} // namespace mkres
