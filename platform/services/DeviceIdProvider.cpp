/*
 * Keeps one identifier per installation in the Library folder's .deviceId file; deviceIdString
 * reads it back, or replaces a missing or ill-formed one with a new core::Uuid value written
 * atomically.
 */
#include "platform/services/DeviceIdProvider.h"

#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/Uuid.h"

#include <mutex>

namespace services {

std::filesystem::path DeviceIdProvider::storePath() {
    return core::Paths::library() / ".deviceId";
}

bool DeviceIdProvider::isWellFormed(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

std::string DeviceIdProvider::deviceIdString() {
    // Serializes callers in this process, so two first calls cannot each write a different new
    // identifier.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto path = storePath();
    if (auto stored = core::Files::read(path); stored && isWellFormed(*stored)) return *stored;
    // Missing or damaged: a fresh identifier replaces it.
    std::string id = core::Uuid::make();
    core::Files::createFolder(path.parent_path());
    core::Files::writeAtomic(path, id);
    return id;
}

} // namespace services
