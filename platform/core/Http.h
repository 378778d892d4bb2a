#pragma once

#include "platform/core/HttpRequest.h"
#include "platform/core/HttpResponse.h"
#include "platform/core/Queue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// HTTP(S) over libcurl: only http:// and https:// URLs, certificates checked,
// timeouts and a reply size cap on every request, proxies skipped for
// loopback. Redirects are followed only to the request's own scheme, host
// and port. Header values are never logged.
class Http {
  public:
    using Completion = std::function<void(HttpResponse)>;

    // Sends and waits; for worker threads.
    static HttpResponse send(const HttpRequest& request);
    // Sends on a worker thread and hands the response to `completion` on
    // `replyQueue` (the main queue when null).
    static void sendAsync(HttpRequest request, Completion completion,
                          std::shared_ptr<Queue> replyQueue = nullptr);

    // RFC 3986 percent-encoding: everything but letters, digits and "-._~".
    static std::string percentEncode(std::string_view text);
    // "k1=v1&k2=v2" with keys and values percent-encoded, in the given order.
    static std::string buildQuery(const HttpRequest::Pairs& pairs);
};

} // namespace core
