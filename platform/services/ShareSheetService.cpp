#include "platform/services/ShareSheetService.h"

#include "platform/services/StandInLog.h"

namespace services {

// Never destroyed: screens that outlive static destruction at exit still call it.
ShareSheetService& ShareSheetService::shared() {
    static auto* instance = new ShareSheetService;
    return *instance;
}

void ShareSheetService::record(const std::string& call) {
    log_.push_back(call);
    StandInLog::record("ShareSheet", call);
}

void ShareSheetService::setShareAppKey(const std::string& appKey) {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.record("setShareAppKey");
    s.appKey_ = appKey;
}

void ShareSheetService::setShareWeChatInfo(const std::string& appId, const std::string&,
                                           const std::string& url) {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.record("setShareWeChatInfo");
    s.weChatAppId_ = appId;
    s.weChatUrl_ = url;
}

void ShareSheetService::notifyShareAppActive() {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.record("notifyShareAppActive");
}

std::vector<std::string> ShareSheetService::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::string ShareSheetService::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::string ShareSheetService::weChatAppId() const {
    std::lock_guard lock(mutex_);
    return weChatAppId_;
}

std::string ShareSheetService::weChatUrl() const {
    std::lock_guard lock(mutex_);
    return weChatUrl_;
}

void ShareSheetService::reset() {
    std::lock_guard lock(mutex_);
    appKey_.clear();
    weChatAppId_.clear();
    weChatUrl_.clear();
    log_.clear();
}

} // namespace services
