/*
 * define stores each method behind a shared pointer and replaces any earlier one for that
 * selector. perform copies that pointer under the lock, so a method replaced during a call stays
 * alive until the call returns.
 */
#include "platform/core/Object.h"

#include "platform/core/Log.h"

namespace core {

void Object::define(const std::string& selector, Method method) {
    std::lock_guard lock(mutex_);
    methods_[selector] = std::make_shared<Method>(std::move(method));
}

bool Object::respondsToSelector(const std::string& selector) const {
    std::lock_guard lock(mutex_);
    return methods_.count(selector) > 0;
}

Value Object::perform(const std::string& selector, const std::vector<Value>& args) {
    std::shared_ptr<Method> method;
    {
        std::lock_guard lock(mutex_);
        if (auto it = methods_.find(selector); it != methods_.end()) method = it->second;
    }
    // A selector defined with an empty function answers respondsToSelector yet is refused here.
    if (!method || !*method) {
        Log::warn("object does not answer " + selector);
        return {};
    }
    // Called unlocked so a method may perform others on the same object.
    return (*method)(args);
}

} // namespace core
