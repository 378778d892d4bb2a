#pragma once
#include "platform/core/ClassRegistry.h"
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A stand-in optional module registered by class name: it records every
// message it gets as "selector arg arg" (nil, <block>, <object> or the
// argument's JSON) and answers what a test sets in `answers`.
class RecordingModule {
  public:
    std::shared_ptr<core::Object> instance = std::make_shared<core::Object>();
    std::map<std::string, core::Value> answers;
    // How often the class handed out `instance`.
    std::atomic<int> accessorCalls{0};

    // The class answers `accessor` with `instance`, which answers `selectors`.
    void registerAs(const std::string& className, const std::string& accessor,
                    const std::vector<std::string>& selectors) {
        define(instance, selectors);
        auto cls = std::make_shared<core::Object>();
        cls->define(accessor, [this](const std::vector<core::Value>&) {
            ++accessorCalls;
            return core::Value(instance);
        });
        core::ClassRegistry::shared().registerClass(className, cls);
    }
    // The class object itself answers `selectors` (class methods).
    void registerClassMethods(const std::string& className, const std::vector<std::string>& selectors) {
        define(instance, selectors);
        core::ClassRegistry::shared().registerClass(className, instance);
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<core::Value> argsOf(size_t call) const {
        std::lock_guard lock(mutex_);
        return args_.at(call);
    }
    size_t count(const std::string& call) const {
        auto all = calls();
        return std::count(all.begin(), all.end(), call);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
        args_.clear();
    }

  private:
    void define(const std::shared_ptr<core::Object>& target, const std::vector<std::string>& selectors) {
        for (const auto& sel : selectors)
            target->define(sel, [this, sel](const std::vector<core::Value>& args) {
                record(sel, args);
                std::lock_guard lock(mutex_);
                auto it = answers.find(sel);
                return it == answers.end() ? core::Value() : it->second;
            });
    }
    void record(const std::string& sel, const std::vector<core::Value>& args) {
        std::string text = sel;
        for (const auto& a : args)
            text += " " + (a.block.has_value() ? std::string("<block>")
                           : a.object          ? std::string("<object>")
                           : a.isNil()         ? std::string("nil")
                                               : a.data.dump());
        std::lock_guard lock(mutex_);
        calls_.push_back(text);
        args_.push_back(args);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::vector<core::Value>> args_;
};
