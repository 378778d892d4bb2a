#pragma once

#include "platform/services/MessengerDelegate.h"

#include <optional>
#include <string>

// What a messenger's answer to a send tells. WeChat: error code 0 sent, -2
// cancelled, any other code failed. QQ: result "0" sent, "-4" cancelled, any
// other number failed; a result that is no number is no code the app knows,
// and counts as failed, never as sent.
class SendOutcome {
  public:
    enum class Kind { Sent, Cancelled, Failed };

    static Kind of(const services::MessengerResponse& response);
    // A result text as a whole number: blanks around an optional sign and
    // digits; nullopt for anything else.
    static std::optional<long long> resultCode(const std::string& text);
};
