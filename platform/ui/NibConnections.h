#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class Control;

// The outlets and actions an owner (a controller, a cell) offers to a layout
// file. Loading connects them by name; a name in the file that is not
// declared, or a required declaration the file never uses, is an error.
class NibConnections {
  public:
    using Setter = std::function<bool(const std::shared_ptr<View>&)>;
    using ActionHandler = std::function<void(Control& sender)>;

    template <class T> void outlet(const std::string& name, std::shared_ptr<T>* slot, bool required = true) {
        outlets_[name] = {[slot](const std::shared_ptr<View>& v) {
                              auto typed = std::dynamic_pointer_cast<T>(v);
                              if (!typed) return false;
                              *slot = typed;
                              return true;
                          },
                          required};
    }
    template <class T> void outlet(const std::string& name, std::weak_ptr<T>* slot, bool required = true) {
        outlets_[name] = {[slot](const std::shared_ptr<View>& v) {
                              auto typed = std::dynamic_pointer_cast<T>(v);
                              if (!typed) return false;
                              *slot = typed;
                              return true;
                          },
                          required};
    }
    void action(const std::string& selector, ActionHandler handler, bool required = true) {
        actions_[selector] = {std::move(handler), required};
    }
    void action(const std::string& selector, std::function<void()> handler, bool required = true) {
        actions_[selector] = {[h = std::move(handler)](Control&) { h(); }, required};
    }

    struct Outlet {
        Setter set;
        bool required;
    };
    struct Action {
        ActionHandler handler;
        bool required;
    };
    const std::map<std::string, Outlet>& outlets() const { return outlets_; }
    const std::map<std::string, Action>& actions() const { return actions_; }
    bool empty() const { return outlets_.empty() && actions_.empty(); }

    // The owner the actions are sent to; they stop firing once it is gone.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }
    const std::weak_ptr<const void>& owner() const { return owner_; }

  private:
    std::map<std::string, Outlet> outlets_;
    std::map<std::string, Action> actions_;
    std::weak_ptr<const void> owner_;
};

} // namespace ui
