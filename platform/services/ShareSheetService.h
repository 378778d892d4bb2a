#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace services {

// Stand-in for the social-share SDK: the app's key and WeChat details are
// kept, and every call is logged for tests and the host. Nothing leaves the
// process. Thread-safe.
class ShareSheetService {
  public:
    static ShareSheetService& shared();

    static void setShareAppKey(const std::string& appKey);
    static void setShareWeChatInfo(const std::string& appId, const std::string& appSecret,
                                   const std::string& url);
    // The app is active again: a share that left the app has ended.
    static void notifyShareAppActive();

    // What was asked, one entry per call ("setShareAppKey", ...); keys and
    // secrets are not part of it.
    std::vector<std::string> log() const;
    std::string appKey() const;
    std::string weChatAppId() const;
    std::string weChatUrl() const;
    void reset();

  private:
    ShareSheetService() = default;
    void record(const std::string& call);

    mutable std::mutex mutex_;
    std::string appKey_, weChatAppId_, weChatUrl_;
    std::vector<std::string> log_;
};

} // namespace services
