/*
 * Turns a JSON view tree into live views and connects them to an owner's declared outlets and
 * actions. A process-wide registry, guarded by one mutex, maps class names to factories and holds
 * the optional search directory. load picks a file by name, loadFile parses it, and loadJson
 * builds the root and any "objects" trees with one Builder, which records outlet views and action
 * connections as it goes. Only after the whole tree builds and every name matches both ways are
 * the owner's slots set and targets added to the controls.
 */
#include "platform/ui/NibLoader.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace ui {

namespace {

// Holds the built-in and registered factories plus the search directory; every read or write takes
// the mutex.
struct Registry {
    std::mutex mutex;
    std::map<std::string, NibLoader::Factory> factories;
    std::filesystem::path searchDir;
};

template <class T> NibLoader::Factory factory() {
    return [] { return std::static_pointer_cast<View>(std::make_shared<T>()); };
}

Registry& registry() {
    static Registry r;
    static std::once_flag once;
    // Filled once on first use. registerClass also goes through here, so registering under a
    // built-in name replaces the default rather than being overwritten by it.
    std::call_once(once, [] {
        r.factories = {{"View", factory<View>()},
                       {"Label", factory<Label>()},
                       {"Button", factory<Button>()},
                       {"ImageView", factory<ImageView>()},
                       {"ScrollView", factory<ScrollView>()},
                       {"TableView", factory<TableView>()},
                       {"TableViewCell", factory<TableViewCell>()},
                       {"Slider", factory<Slider>()},
                       {"PageControl", factory<PageControl>()},
                       {"WebView", factory<WebView>()},
                       {"TextView", factory<TextView>()},
                       {"ActivityIndicatorView", factory<ActivityIndicatorView>()}};
    });
    return r;
}

// An action found in the file, kept until loadJson has checked its selector against the owner's
// declarations.
struct Connection {
    std::string selector;
    uint32_t event;
    std::shared_ptr<Control> control;
};

// Builds one node and its children, collecting outlets and actions.
class Builder {
  public:
    std::string error;
    std::map<std::string, std::shared_ptr<View>> outlets;
    std::vector<Connection> actions;

    // Paths grow with each level so errors name the node: the root path "" gives "/Button", and
    // its first child gives "/Button[0]/Label".
    std::shared_ptr<View> build(const nlohmann::json& node, const std::string& path) {
        if (!node.is_object()) return fail(path + ": a view must be an object");
        std::string cls = "View";
        if (auto it = node.find("class"); it != node.end()) {
            if (!it->is_string()) return fail(path + ": \"class\" must be a text");
            cls = it->get<std::string>();
        }
        // The factory is copied out under the lock and called after the lock is released, so a
        // factory that itself uses the registry does not deadlock on the non-recursive mutex.
        NibLoader::Factory make;
        {
            auto& r = registry();
            std::lock_guard lock(r.mutex);
            auto f = r.factories.find(cls);
            if (f != r.factories.end()) make = f->second;
        }
        if (!make) return fail(path + ": unknown class \"" + cls + "\"");
        auto view = make();
        std::string here = path + "/" + cls;

        // Every key is checked before frame or properties are applied, so a misspelt key fails the
        // node before anything is set on its view.
        for (auto& [key, value] : node.items()) {
            if (key == "class" || key == "properties" || key == "children" || key == "outlet" ||
                key == "actions" || key == "frame") {
                continue;
            }
            return fail(here + ": unknown key \"" + key + "\"");
        }
        if (auto it = node.find("frame"); it != node.end()) {
            auto r = parseRect(*it);
            if (!r) return fail(here + ": \"frame\" must be [x, y, width, height]");
            view->setFrame(*r);
        }
        if (auto it = node.find("properties"); it != node.end()) {
            if (!it->is_object()) return fail(here + ": \"properties\" must be an object");
            for (auto& [key, value] : it->items()) {
                if (!view->setProperty(key, value)) return fail(here + ": bad property \"" + key + "\"");
            }
        }
        if (auto it = node.find("outlet"); it != node.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) return fail(here + ": bad outlet name");
            auto name = it->get<std::string>();
            // Outlet names are shared by the root and the "objects" trees, because one Builder
            // builds them all, so a name may appear only once in the whole file.
            if (outlets.count(name)) return fail(here + ": outlet \"" + name + "\" used twice");
            outlets[name] = view;
            view->setOutletName(name);
        }
        if (auto it = node.find("actions"); it != node.end()) {
            // The control check comes first, so an "actions" key on a plain view fails with this
            // message whatever its value is.
            auto control = std::dynamic_pointer_cast<Control>(view);
            if (!control) return fail(here + ": actions on a view that is not a control");
            if (!it->is_array()) return fail(here + ": \"actions\" must be a list");
            for (auto& a : *it) {
                auto ev = a.find("event"), sel = a.find("selector");
                if (!a.is_object() || ev == a.end() || sel == a.end() || !ev->is_string() ||
                    !sel->is_string()) {
                    return fail(here + ": an action needs \"event\" and \"selector\" texts");
                }
                // fromName gives zero for a name it does not know.
                uint32_t event = ControlEvent::fromName(ev->get<std::string>());
                if (!event) return fail(here + ": unknown event \"" + ev->get<std::string>() + "\"");
                actions.push_back({sel->get<std::string>(), event, control});
            }
        }
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) return fail(here + ": \"children\" must be a list");
            for (size_t i = 0; i < it->size(); ++i) {
                // A failed child returns null straight up; its message was already kept by fail.
                auto child = build((*it)[i], here + "[" + std::to_string(i) + "]");
                if (!child) return nullptr;
                // A cell's children go into its content view, as the phone does.
                if (auto cell = std::dynamic_pointer_cast<TableViewCell>(view))
                    cell->contentView()->addSubview(child);
                else
                    view->addSubview(child);
            }
        }
        return view;
    }

  private:
    // Keeps only the first message, which comes from the deepest failure, since each level above
    // just passes the null on.
    std::shared_ptr<View> fail(const std::string& message) {
        if (error.empty()) error = message;
        return nullptr;
    }
};

} // namespace

NibLoader::Result NibLoader::loadJson(const nlohmann::json& tree, const NibConnections& connections) {
    Result result;
    Builder b;
    // Works on a copy so "objects" can be taken off the root before building; left in, build would
    // reject it as an unknown key.
    nlohmann::json rootTree = tree;
    nlohmann::json objects = nlohmann::json::array();
    if (rootTree.is_object() && rootTree.contains("objects")) {
        objects = rootTree["objects"];
        rootTree.erase("objects");
        if (!objects.is_array()) return {nullptr, "\"objects\" must be a list", {}, {}};
    }
    auto root = b.build(rootTree, "");
    // Objects are built with the same Builder, so their outlets and actions join the root's; the
    // first failing object nulls root and ends the loop.
    for (size_t i = 0; root && i < objects.size(); ++i) {
        auto object = b.build(objects[i], "objects[" + std::to_string(i) + "]");
        if (!object) root = nullptr;
        result.objects.push_back(object);
    }
    // Any build failure returns no root and no objects, with the builder's first message.
    if (!root) {
        result.error = b.error;
        result.objects.clear();
        return result;
    }
    // Every name in the file must be declared ...
    for (auto& [name, view] : b.outlets) {
        // The maps iterate in name order, so with several undeclared outlets the alphabetically
        // first is reported.
        if (!connections.outlets().count(name)) {
            result.error = "outlet \"" + name + "\" is not declared by the owner";
            return result;
        }
    }
    std::set<std::string> usedActions;
    for (auto& a : b.actions) {
        if (!connections.actions().count(a.selector)) {
            result.error = "action \"" + a.selector + "\" is not declared by the owner";
            return result;
        }
        // A selector used by several controls is counted once.
        usedActions.insert(a.selector);
    }
    // ... and every required declaration must be in the file.
    for (auto& [name, o] : connections.outlets()) {
        if (o.required && !b.outlets.count(name)) {
            result.error = "outlet \"" + name + "\" is missing from the layout";
            return result;
        }
    }
    for (auto& [name, a] : connections.actions()) {
        if (a.required && !usedActions.count(name)) {
            result.error = "action \"" + name + "\" is missing from the layout";
            return result;
        }
    }
    // Setters run only after all name checks pass; each casts the view to its slot's type, and
    // outlets set before a failing one keep their new values.
    for (auto& [name, view] : b.outlets) {
        if (!connections.outlets().at(name).set(view)) {
            result.error = "outlet \"" + name + "\" has the wrong class (" + view->className() + ")";
            return result;
        }
    }
    // Targets are added only once every outlet is set, each with a copy of the declared handler
    // and the owner's weak pointer.
    for (auto& a : b.actions) {
        auto handler = connections.actions().at(a.selector).handler;
        a.control->addTarget(connections.owner(), a.selector, handler, a.event);
    }
    // Objects were already appended during building; the outlets move out of the builder.
    result.root = root;
    result.outlets = std::move(b.outlets);
    return result;
}

NibLoader::Result NibLoader::loadFile(const std::filesystem::path& path, const NibConnections& connections) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, "cannot read " + path.string(), {}, {}};
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions turns bad JSON into a discarded value, which is reported by file
    // name only.
    auto tree = nlohmann::json::parse(text.str(), nullptr, false);
    if (tree.is_discarded()) return {nullptr, path.filename().string() + " is not valid JSON", {}, {}};
    return loadJson(tree, connections);
}

NibLoader::Result NibLoader::load(const std::string& name, const NibConnections& connections) {
    // Names with a slash or ".." are rejected, so the lookup stays a single file inside the search
    // directory or bundle.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return {nullptr, "bad layout name \"" + name + "\"", {}, {}};
    }
    auto dir = searchDirectory();
    // A set search directory is used alone: "Settings" reads DIR/Settings.json, and if that file
    // is missing the load fails with "cannot read" without trying the bundle.
    if (!dir.empty()) return loadFile(dir / (name + ".json"), connections);
    auto path = core::Bundle::mainBundle().pathForResource(name, "json");
    if (!path) return {nullptr, "no layout named \"" + name + "\"", {}, {}};
    return loadFile(*path, connections);
}

void NibLoader::setSearchDirectory(const std::filesystem::path& dir) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.searchDir = dir;
}

std::filesystem::path NibLoader::searchDirectory() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.searchDir;
}

void NibLoader::registerClass(const std::string& name, Factory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Replaces any factory already under that name, built-ins included.
    r.factories[name] = std::move(factory);
}

bool NibLoader::hasClass(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.count(name) > 0;
}

} // namespace ui
