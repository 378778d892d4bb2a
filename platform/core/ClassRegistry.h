#pragma once

#include "platform/core/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

// Classes by name, for code that finds optional modules at run time.
//
// A registered class is represented by its class object: an `Object` whose
// selectors are the class's class methods ("defaultExtend", "systemOperation",
// "shareHelper"). A class method that makes or returns an instance gives it
// back as `Value::object`, and the instance answers its own selectors.
// `lookup` of a name nobody registered gives nullptr, so callers write
//     if (auto cls = ClassRegistry::shared().lookup("Name")) cls->perform("sel");
// and an absent module leaves the call without effect.
//
// Modules register explicitly during start-up (static registrars in a static
// library would be dropped by the linker). A class can be registered with a
// factory, which makes the class object at its first lookup. Thread-safe.
class ClassRegistry {
  public:
    using Factory = std::function<std::shared_ptr<Object>()>;

    static ClassRegistry& shared();

    // Registers or replaces a class.
    void registerClass(const std::string& name, std::shared_ptr<Object> classObject);
    void registerClass(const std::string& name, Factory factory);
    void unregisterClass(const std::string& name);
    // Forgets every class, as in a fresh process.
    void reset();

    // The class object; nullptr when no class has that name.
    std::shared_ptr<Object> lookup(const std::string& name);
    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    struct Entry {
        Factory factory;
        std::shared_ptr<Object> object;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Entry> classes_;
};

} // namespace core
