#include "app/RecentVoices.h"

#include "app/FileManagerInstance.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <optional>

using nlohmann::json;

namespace {

// The voice's "name" when it is a text.
const std::string* nameOf(const json& voice) {
    if (!voice.is_object()) return nullptr;
    auto it = voice.find("name");
    return it != voice.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// A pack voice's files as they lie in the current home's data folder.
void findInCurrentHome(json& voice) {
    if (!voice.is_object()) return;
    for (const char* key : {"image", "mp3"}) {
        auto it = voice.find(key);
        if (it == voice.end() || !it->is_string()) continue;
        if (auto path = FileManagerInstance::inCurrentDataFolder(it->get<std::string>())) *it = *path;
    }
}

} // namespace

json RecentVoices::load() {
    json list = core::UserDefaults::standardUserDefaults().arrayForKey(kKey);
    if (!list.is_array()) return json::array();
    for (json& voice : list)
        findInCurrentHome(voice);
    return list;
}

void RecentVoices::putFirst(const json& voice) {
    json list = load();
    const std::string* name = nameOf(voice);
    // The last entry of the same name goes.
    std::optional<size_t> same;
    for (size_t i = 0; name && i < list.size(); ++i) {
        const std::string* other = nameOf(list[i]);
        if (other && *other == *name) same = i;
    }
    if (same) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*same));
    list.insert(list.begin(), voice);
    // A stored list may already be longer than the limit: keep only the first ten.
    if (list.size() > kLimit) list.erase(list.begin() + kLimit, list.end());
    store(list);
    core::NotificationCenter::defaultCenter().post(kUpdateNotification);
}

bool RecentVoices::removeAt(size_t index) {
    json list = load();
    if (index >= list.size()) return false;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    store(list);
    return true;
}

void RecentVoices::store(const json& list) {
    core::UserDefaults::standardUserDefaults().setObject(kKey, list);
}
