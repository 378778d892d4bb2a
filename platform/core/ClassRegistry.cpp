/*
 * Keeps a process-wide map from names to class objects under one mutex. Each name holds either a
 * ready object or a factory that lookup calls on demand and whose result it keeps. Registering a
 * name again replaces its entry, along with any object already made.
 */
#include "platform/core/ClassRegistry.h"

namespace core {

ClassRegistry& ClassRegistry::shared() {
    // Never destroyed: workers still look classes up while the process exits.
    static auto* registry = new ClassRegistry();
    return *registry;
}

void ClassRegistry::registerClass(const std::string& name, std::shared_ptr<Object> classObject) {
    // An empty name or null object is ignored silently.
    if (name.empty() || !classObject) return;
    std::lock_guard lock(mutex_);
    classes_[name] = Entry{nullptr, std::move(classObject)};
}

void ClassRegistry::registerClass(const std::string& name, Factory factory) {
    if (name.empty() || !factory) return;
    std::lock_guard lock(mutex_);
    classes_[name] = Entry{std::move(factory), nullptr};
}

void ClassRegistry::unregisterClass(const std::string& name) {
    std::lock_guard lock(mutex_);
    classes_.erase(name);
}

void ClassRegistry::reset() {
    // Old entries are destroyed after the lock is released, so a destructor that calls back into
    // the registry does not deadlock.
    std::map<std::string, Entry> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(classes_);
    }
}

std::shared_ptr<Object> ClassRegistry::lookup(const std::string& name) {
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(name);
        if (it == classes_.end()) return nullptr;
        if (it->second.object) return it->second.object;
        factory = it->second.factory;
    }
    // The factory runs unlocked: making a class object may look up others.
    auto made = factory ? factory() : nullptr;
    std::lock_guard lock(mutex_);
    auto it = classes_.find(name);
    // The name was unregistered while the factory ran.
    if (it == classes_.end()) return nullptr;
    if (!it->second.object) it->second.object = made;
    return it->second.object;
}

bool ClassRegistry::contains(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return classes_.count(name) > 0;
}

std::vector<std::string> ClassRegistry::names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& [name, entry] : classes_)
        out.push_back(name);
    return out;
}

} // namespace core
