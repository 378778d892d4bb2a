#pragma once

#include <optional>
#include <string>

namespace services {

// Why a feedback post failed.
struct FeedbackError {
    int code = 0;
    std::string message;
};

// Told by the shared feedback client about the posts it sent; every call has
// a default. Main thread.
class FeedbackClientDelegate {
  public:
    virtual ~FeedbackClientDelegate() = default;
    // A post has finished, with its error or none.
    virtual void postFinishedWithError(const std::optional<FeedbackError>& /*error*/) {}
};

} // namespace services
