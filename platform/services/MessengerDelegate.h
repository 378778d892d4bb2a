#pragma once

#include <cstddef>
#include <string>

namespace services {

enum class Messenger { WeChat, QQ };

// A messenger's answer to a message the app sent.
struct MessengerResponse {
    enum class Kind { SendMessage, Other };
    Messenger messenger = Messenger::WeChat;
    Kind kind = Kind::SendMessage;
    int errCode = 0;    // WeChat: 0 sent, -2 cancelled, other failures
    std::string errStr; // WeChat's reason text
    std::string result; // QQ: the result as text ("0" sent, "-4" cancelled)
};

// A messenger asking something of the app.
struct MessengerRequest {
    enum class Kind { GetMessage, ShowMessage, Other };
    Messenger messenger = Messenger::WeChat;
    Kind kind = Kind::Other;
    std::string title, description, extInfo;
    size_t thumbnailLength = 0;
};

// Receives what a messenger sends back through the app's URL.
class MessengerDelegate {
  public:
    virtual ~MessengerDelegate() = default;
    virtual void onMessengerRequest(const MessengerRequest&) {}
    virtual void onMessengerResponse(const MessengerResponse&) {}
};

} // namespace services
