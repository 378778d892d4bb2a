#pragma once

#include "platform/ui/NibConnections.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;

// Loads layout files ("nibs"): resources/nibs/NAME.json holds one view tree
//   {"class": "Button", "frame": [x, y, w, h], "properties": {...},
//    "outlet": "name", "actions": [{"event": "touchUpInside", "selector": "saveAction:"}],
//    "children": [...]}
// and connects outlets and actions to an owner's declarations by name. A
// view's "autoresizingMask" property (bits, or names such as
// ["flexibleTopMargin", "flexibleHeight"]) says how it follows its parent's
// size, so a layout drawn for one screen fits another. The
// root may also list "objects": further view trees that are built and
// connected but not added to the root (views the owner places itself). Any
// mismatch (an outlet or action the owner did not declare, a required
// declaration the file lacks, an unknown class, property or event) fails the
// whole load, so a misspelt name is caught the first time the file is used.
class NibLoader {
  public:
    struct Result {
        std::shared_ptr<View> root;
        std::string error; // "" on success
        std::map<std::string, std::shared_ptr<View>> outlets;
        std::vector<std::shared_ptr<View>> objects; // the root's "objects", in order
        bool ok() const { return error.empty(); }
    };
    using Factory = std::function<std::shared_ptr<View>()>;

    static Result load(const std::string& name, const NibConnections& connections);
    static Result loadFile(const std::filesystem::path& path, const NibConnections& connections);
    static Result loadJson(const nlohmann::json& tree, const NibConnections& connections);
    // Where NAME.json is looked for; empty (the default) means the main bundle.
    static void setSearchDirectory(const std::filesystem::path& dir);
    static std::filesystem::path searchDirectory();

    // Class names usable in files; app classes register their own.
    static void registerClass(const std::string& name, Factory factory);
    static bool hasClass(const std::string& name);
};

} // namespace ui
