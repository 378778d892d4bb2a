/*
 * Reads the store's JSON index and each pack's voice list. A file that cannot be read becomes a
 * null value, and any non-array data becomes an empty array. loadComplete orders the complete
 * packs by sortOrder, and the row helpers map a 1-based row of that list to a pack and its voices.
 */
#include "app/VoicePackIndex.h"

#include "app/FileManagerInstance.h"
#include "app/VoicePreset.h"
#include "platform/core/Files.h"
#include "platform/services/JsonReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

using nlohmann::json;

namespace {

json readJsonFile(const std::string& path) {
    auto text = core::Files::read(path);
    return text ? services::JsonReader::parseJson(*text) : json();
}

// Nullopt when the pack is not an object or lacks the key; a text without digits still reads as 0.
std::optional<int> field(const json& pack, const char* key) {
    if (!pack.is_object()) return std::nullopt;
    auto it = pack.find(key);
    return it == pack.end() ? std::nullopt : VoicePackIndex::integerOf(*it);
}

} // namespace

std::optional<int> VoicePackIndex::integerOf(const json& value) {
    if (value.is_string()) return VoicePreset::intValue(value.get_ref<const std::string&>());
    // Unsigned is tested first because nlohmann's is_number_integer also holds for unsigned
    // values. Both branches clamp into int, so 3000000000 gives INT_MAX.
    if (value.is_number_unsigned())
        return static_cast<int>(std::min<unsigned long long>(value.get<unsigned long long>(), INT_MAX));
    if (value.is_number_integer())
        return static_cast<int>(std::clamp<long long>(value.get<long long>(), INT_MIN, INT_MAX));
    if (value.is_number_float()) {
        double v = value.get<double>();
        // NaN has no integer value, so it reads as 0; infinities clamp to the int limits.
        if (std::isnan(v)) return 0;
        return static_cast<int>(std::clamp<double>(std::trunc(v), INT_MIN, INT_MAX));
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    return std::nullopt;
}

json VoicePackIndex::loadComplete() {
    auto store = FileManagerInstance::shareInstance();
    json index = readJsonFile(store->getIndexFilePath());
    json packs = json::array();
    if (!index.is_array()) return packs;
    // A later pack of the same sortOrder takes the place of an earlier one.
    std::map<int, const json*> byOrder;
    // The stored pointers stay valid because index outlives the map. The map iterates in ascending
    // sortOrder, which gives the output order.
    for (const json& pack : index) {
        auto id = field(pack, "id");
        auto order = field(pack, "sortOrder");
        if (id && order && store->hasCompletePack(*id)) byOrder[*order] = &pack;
    }
    for (const auto& [order, pack] : byOrder)
        packs.push_back(*pack);
    return packs;
}

const json* VoicePackIndex::packForRow(const json& packs, int row) {
    // Row 1 is the first pack; row 0, negative rows and rows past the end give null.
    if (!packs.is_array() || row < 1 || static_cast<size_t>(row) > packs.size()) return nullptr;
    return &packs[static_cast<size_t>(row - 1)];
}

json VoicePackIndex::voicesForRow(const json& packs, int row) {
    const json* pack = packForRow(packs, row);
    auto id = pack ? field(*pack, "id") : std::nullopt;
    if (!id) return json::array();
    json list = readJsonFile(FileManagerInstance::shareInstance()->getsubIndexFilePathByID(*id));
    // Only the first element of the voice list is consulted; any later elements are ignored.
    if (!list.is_array() || list.empty() || !list.front().is_object()) return json::array();
    auto voices = list.front().find("voices");
    return voices != list.front().end() && voices->is_array() ? *voices : json::array();
}
