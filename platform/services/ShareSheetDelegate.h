#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace services {

// The share service's answer once a share from its sheet has ended.
struct ShareResponse {
    int kind = 0;         // what ended: 0 a share from the sheet (other kinds as configured)
    int statusCode = 200; // 200 when the share went through
    nlohmann::json data;  // {platform identifier: what was shared}
};

// Told about the share sheet; every call has a default. Main thread.
class ShareSheetDelegate {
  public:
    virtual ~ShareSheetDelegate() = default;
    // A share has ended, successfully or not.
    virtual void shareDidFinish(const ShareResponse&) {}
    // The user picked a platform on the sheet.
    virtual void shareDidSelectPlatform(const std::string& /*platform*/) {}
    // A view of the service closed; `viewKind` says which.
    virtual void shareViewDidClose(int /*viewKind*/) {}
    // Any answer of the service, before the more specific callbacks.
    virtual void shareDidRespond(const ShareResponse&) {}
};

} // namespace services
