#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// The first screen the host shows; the one place that picks it.
std::shared_ptr<ui::ViewController> makeRootViewController();
