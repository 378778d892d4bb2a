#pragma once

#include "platform/ui/Touch.h"

#include <memory>

namespace ui {

// Something that can handle touches; unhandled touches go up the chain
// (view -> its controller -> superview -> ... -> window).
class Responder {
  public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);
};

} // namespace ui
