/*
 * Keeps one first-in, first-out queue of send callbacks for each messenger in a process-wide map.
 * handed appends to it, answered takes the oldest and runs it only on success, and waiting counts
 * what is left. Queue order alone pairs an answer with its send, so handed must be called once per
 * send, in the order the sends were made.
 */
#include "app/PendingSends.h"

#include "app/SendOutcome.h"

#include <deque>
#include <map>

namespace {

std::map<services::Messenger, std::deque<PendingSends::OnSent>>& queues() {
    // Never destroyed: an answer may still arrive while the process exits.
    static auto* all = new std::map<services::Messenger, std::deque<PendingSends::OnSent>>();
    return *all;
}

} // namespace

void PendingSends::handed(services::Messenger messenger, OnSent onSent) {
    // With kLimit 8, a ninth unanswered send drops the first, so the next answer settles the
    // second send.
    auto& queue = queues()[messenger];
    queue.push_back(std::move(onSent));
    while (queue.size() > kLimit)
        queue.pop_front();
}

bool PendingSends::answered(services::Messenger messenger, bool sent) {
    // Indexing creates an empty queue for a messenger never handed a send, so that case returns
    // false.
    auto& queue = queues()[messenger];
    if (queue.empty()) return false;
    OnSent onSent = std::move(queue.front());
    queue.pop_front();
    if (sent && onSent) onSent();
    return true;
}

bool PendingSends::answered(const services::MessengerResponse& response) {
    if (response.kind != services::MessengerResponse::Kind::SendMessage) return false;
    return answered(response.messenger, SendOutcome::of(response) == SendOutcome::Kind::Sent);
}

size_t PendingSends::waiting(services::Messenger messenger) {
    auto it = queues().find(messenger);
    return it == queues().end() ? 0 : it->second.size();
}

void PendingSends::resetForTesting() {
    queues().clear();
}
