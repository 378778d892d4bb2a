#pragma once

#include "tests/window/Picture.h"
#include "tests/window/Program.h"

#include <filesystem>
#include <string>

namespace windowtest {

// An Xvfb display server of its own for the test, on a free display number,
// whose screen is read straight from the frame buffer file Xvfb keeps (XWD).
class VirtualDisplay {
  public:
    // Starts the server with a 24-bit screen of the given size, keeping its
    // frame buffer and log in `folder`. False with `error` when it does not start.
    bool start(int width, int height, const std::filesystem::path& folder, std::string& error);
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    // The screen's pixels in a rectangle; empty when it cannot be read.
    Picture capture(const PixelRect& area) const;

  private:
    Program server_;
    std::string name_;
    std::filesystem::path frameBuffer_;
};

} // namespace windowtest
