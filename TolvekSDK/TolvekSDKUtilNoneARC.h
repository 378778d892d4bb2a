#pragma once
#include "platform/core/Object.h"
#include <memory>
#include <string>
#include <vector>

// Calls a selector on an object with the given arguments in order; nil when
// the target is missing or does not answer the selector.
class TolvekSDKUtilNoneARC {
  public:
    static core::Value performSelectorWithTargetAndObjects(const std::string& selector,
                                                           const std::shared_ptr<core::Object>& target,
                                                           const std::vector<core::Value>& objects);
};
