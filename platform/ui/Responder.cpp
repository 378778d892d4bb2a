/*
 * Each touch callback hands its touches on unchanged to nextResponder(), and drops them when that
 * is null; an override that skips the base call ends the chain there.
 */
#include "platform/ui/Responder.h"

namespace ui {

void Responder::touchesBegan(const Touches& t) {
    if (auto next = nextResponder()) next->touchesBegan(t);
}
void Responder::touchesMoved(const Touches& t) {
    if (auto next = nextResponder()) next->touchesMoved(t);
}
void Responder::touchesEnded(const Touches& t) {
    if (auto next = nextResponder()) next->touchesEnded(t);
}
void Responder::touchesCancelled(const Touches& t) {
    if (auto next = nextResponder()) next->touchesCancelled(t);
}

} // namespace ui
