/*
 * Counts the window's frames, pixels, wake-ups and touches, and writes them as one report line.
 * The SIGUSR1 handler only raises a flag, which requested() clears when the main loop checks it.
 */
#include "shell/WindowActivity.h"

#include <csignal>
#include <cstdio>

namespace {

// Set by the signal handler and cleared by requested(). Several signals before one check count as
// one request.
volatile std::sig_atomic_t reportRequested = 0;

void onReportSignal(int) {
    reportRequested = 1;
}

} // namespace

void WindowActivity::drew(const std::vector<render::PixelRect>& areas) {
    if (areas.empty()) return;
    ++frames_;
    for (const auto& a : areas)
        pixels_ += uint64_t(a.area());
}

void WindowActivity::touchDown(double now) {
    touchedAt_ = now;
}

void WindowActivity::touchUp(double now) {
    // An up with no recorded down (touchedAt_ is still -1) counts nothing.
    if (touchedAt_ < 0) return;
    ++touches_;
    held_ = now - touchedAt_;
    touchedAt_ = -1;
}

std::string WindowActivity::line(double now) const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "window: %llu frames, %llu pixels, %llu wake-ups, %llu touches in %.3f s; "
                  "last touch held %.3f s",
                  static_cast<unsigned long long>(frames_), static_cast<unsigned long long>(pixels_),
                  static_cast<unsigned long long>(wakeUps_), static_cast<unsigned long long>(touches_),
                  now - since_, held_);
    return text;
}

void WindowActivity::listenForRequests() {
    struct sigaction action {};
    action.sa_handler = onReportSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

bool WindowActivity::requested() {
    if (!reportRequested) return false;
    reportRequested = 0;
    return true;
}
