/*
 * Forwards a named selector with its arguments to an object, giving an empty value when the object
 * is null or lacks the selector.
 */
#include "TolvekSDK/TolvekSDKUtilNoneARC.h"

core::Value
TolvekSDKUtilNoneARC::performSelectorWithTargetAndObjects(const std::string& selector,
                                                          const std::shared_ptr<core::Object>& target,
                                                          const std::vector<core::Value>& objects) {
    if (!target || !target->respondsToSelector(selector)) return {};
    return target->perform(selector, objects);
}
