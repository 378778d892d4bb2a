#pragma once

namespace render {

// What on the screen changes by itself as the clock runs, with no event and
// no run-loop work: view animations, spinners, frame animations of image
// views and the status bar's clock. A host that draws only on change asks
// it when to draw next.
struct ScreenMotion {
    // Something moves smoothly (a view animation, a spinner): every frame differs.
    bool smooth = false;
    // Clock time (Clock::now) of the next step of what moves in steps: the
    // next frame of a frame animation or the next minute of the status bar's
    // clock; -1 when nothing does.
    double nextChange = -1;

    // Looks at the application's windows as the renderer draws them.
    static ScreenMotion scan();
};

} // namespace render
