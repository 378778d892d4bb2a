#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

class Object;

// A value handed to or returned by a dynamic call: plain data as json, an
// object, or a callback block (a std::function of the signature the two
// sides agree on, e.g. std::function<void(int, bool)>). Empty means nil.
struct Value {
    nlohmann::json data;
    std::shared_ptr<Object> object;
    std::any block;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(nlohmann::json d) : data(std::move(d)) {}
    Value(std::shared_ptr<Object> o) : object(std::move(o)) {}
    template <class F> static Value ofBlock(F f) {
        Value v;
        v.block = std::move(f);
        return v;
    }
    // The block as type F; nullptr when it is not one.
    template <class F> const F* blockAs() const { return std::any_cast<F>(&block); }
    bool isNil() const { return data.is_null() && !object && !block.has_value(); }
};

// An object reached by selector name at run time: it answers the selectors it
// has methods for (`respondsToSelector`) and runs them with `perform`.
// Selector names follow the code's naming rule ("bridgeToshowVideoAdBtn").
// Modules either subclass it and `define` their methods in the constructor,
// or build one and `define` methods from outside. Thread-safe.
class Object {
  public:
    using Method = std::function<Value(const std::vector<Value>& args)>;

    virtual ~Object() = default;

    void define(const std::string& selector, Method method);
    bool respondsToSelector(const std::string& selector) const;
    // Runs the method; a selector the object does not answer does nothing and
    // gives nil.
    Value perform(const std::string& selector, const std::vector<Value>& args = {});

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Method>> methods_;
};

} // namespace core
