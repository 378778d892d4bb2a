#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

namespace testsupport {

// Looks over a view tree as a finger would. Every control it shows (a button
// with a title or a picture, a slider or other control, an editable text, a
// table row) must lie on the screen (the key window; a floating control the
// user drags about needs only its centre there), and a touch at its centre
// must reach it rather than a view in front. A control that fails
// where it is and lies in a scroll view is scrolled toward the scroll view's
// top-left edge as far as the scroll view goes, as a user would bring it into
// view, and tried again; a table's rows are visited one by one that way.
struct ControlReach {
    size_t checked = 0;                // controls looked at
    std::vector<std::string> problems; // one line per control out of reach

    static ControlReach of(const std::shared_ptr<ui::View>& root);
};

} // namespace testsupport
