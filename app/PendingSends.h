#pragma once

#include "platform/services/MessengerDelegate.h"

#include <cstddef>
#include <functional>

// Messages handed to a messenger that it has not answered yet, oldest first
// for each messenger. A messenger answers its sends in the order they were
// made, so an answer settles the oldest send still waiting; only an answer of
// success runs what waits on that send (a voice going to the recent list).
// A send whose answer never comes stays waiting; past kLimit the oldest is
// dropped unanswered. Main thread only.
class PendingSends {
  public:
    using OnSent = std::function<void()>;
    static constexpr size_t kLimit = 8;

    // A message went to `messenger`; `onSent` (may be empty) runs when it answers success.
    static void handed(services::Messenger messenger, OnSent onSent);
    // The answer to the oldest waiting send of `messenger`; false when none waited.
    static bool answered(services::Messenger messenger, bool sent);
    // A messenger's answer as the app receives it: an answer to a send
    // settles that messenger's oldest waiting send, as sent only when it
    // says so (SendOutcome); other answers settle nothing.
    static bool answered(const services::MessengerResponse& response);
    static size_t waiting(services::Messenger messenger);
    // Nothing waits (tests).
    static void resetForTesting();
};
