#pragma once

#include <string>

// Routes a window session plays, in the headless app and in the window alike.
namespace windowtest {

// Past the launch ad and through the guide to the home screen. Each guide
// page is seen in the window before the next swipe: on a loaded machine a
// swipe sent while the page still moves may be lost. `screenshot` lines are
// the moments compared.
inline const std::string kToHome = R"(
wait 3
screenshot launch-ad.png
tap "✕"
wait 1
screenshot guide-1.png
swipe guideScrollView left
wait 1
screenshot guide-2.png
swipe guideScrollView left
wait 1
screenshot guide-3.png
swipe guideScrollView left
wait 1
screenshot guide-4.png
swipe guideScrollView left
wait 1
screenshot guide-5.png
# Pulling past the last page lets the guide go.
swipe guideScrollView left
wait 3
screenshot home.png
)";

// To the recorder, whose preset animation loops.
inline const std::string kToTheRecorder = kToHome + R"(
tap action:FunnyvoiceAction:
wait 3
screenshot recorder.png
)";

} // namespace windowtest
