#pragma once

namespace ui {
class View;
}

// Layout steps the side screens (About, add-WeChat, More, earn-points)
// share: on system versions before 7.0, where the status bar is not drawn
// over the screen, they move up by its 20 points.
class SideScreenLayout {
  public:
    static constexpr double kStatusBarHeight = 20;

    // Whether the system version, read as a float, is below 7.0.
    static bool beforeSystem7();
    // Every direct subview of `view` moves up 20 points.
    static void moveSubviewsUp(ui::View& view);
    // `view` grows 20 points at the bottom.
    static void growTaller(ui::View& view);
};
