#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

namespace testsupport {

// Labels in the tree under `root` (shown ones only) whose text is drawn cut
// short, measured as the renderer sets it: a one-line text wider than its
// label, a text of several lines taller than its label, or a label reaching
// out of an ancestor that clips (scroll views aside). Lays the tree out
// first, as drawing does. One description per label, with its text.
std::vector<std::string> cutTexts(const std::shared_ptr<ui::View>& root);

} // namespace testsupport
