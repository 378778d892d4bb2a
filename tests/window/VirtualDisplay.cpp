/*
 * Runs an Xvfb server for the test and reads its screen. start gives Xvfb the write end of a pipe
 * through -displayfd, keeps that end open in the child, and reads the display number from the read
 * end. -fbdir makes Xvfb keep the screen as an XWD file in the folder. Each capture reads that
 * whole file again and turns one rectangle of it into 0xRRGGBB pixels.
 */
#include "tests/window/VirtualDisplay.h"

#include <cerrno>
#include <fstream>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace windowtest {

namespace {

// Reads the display number Xvfb writes to the pipe once it accepts clients.
std::string readDisplayNumber(int fd, double seconds) {
    std::string text;
    int waitedMs = 0;
    // Time is counted in 100 ms poll steps rather than by the clock, so 20 seconds allows at most
    // 200 polls. A read of 0 bytes (the write end is closed) ends the wait early.
    while (waitedMs < seconds * 1000 && text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        waitedMs += 100;
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        char buf[32];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    auto end = text.find('\n');
    // Without a newline the number is incomplete and the result is empty.
    return end == std::string::npos ? "" : text.substr(0, end);
}

uint32_t be32(const std::vector<unsigned char>& b, size_t at) {
    // Big-endian: the bytes 00 00 01 E0 give 480.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

} // namespace

bool VirtualDisplay::start(int width, int height, const std::filesystem::path& folder, std::string& error) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    std::vector<std::string> argv = {"Xvfb",
                                     "-displayfd",
                                     std::to_string(pipeFds[1]),
                                     "-screen",
                                     "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-fbdir",
                                     folder.string(),
                                     "-nolisten",
                                     "tcp"};
    bool started = server_.start(argv, {}, folder / "xvfb.log", error, pipeFds[1]);
    ::close(pipeFds[1]);
    std::string number = started ? readDisplayNumber(pipeFds[0], 20) : "";
    ::close(pipeFds[0]);
    if (!started) return false;
    if (number.empty()) {
        error = "Xvfb did not start (see " + (folder / "xvfb.log").string() + ")";
        return false;
    }
    name_ = ":" + number;
    // The file Xvfb keeps for screen 0 in the -fbdir folder.
    frameBuffer_ = folder / "Xvfb_screen0";
    return true;
}

Picture VirtualDisplay::capture(const PixelRect& area) const {
    std::ifstream in(frameBuffer_, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    // 100 bytes cover every header field read below, the last of which ends at byte 80.
    if (b.size() < 100) return {};
    // XWD header: big-endian 32-bit fields, then the colour map, then the pixels.
    uint32_t headerSize = be32(b, 0), screenWidth = be32(b, 16), screenHeight = be32(b, 20),
             byteOrder = be32(b, 28), bitsPerPixel = be32(b, 44), bytesPerLine = be32(b, 48),
             colours = be32(b, 76);
    // Each colour map entry takes 12 bytes, and the pixels follow it.
    size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
    // Only 32 bits per pixel are read; the rectangle must lie inside the screen, and the file must
    // hold every row.
    if (bitsPerPixel != 32 || area.x < 0 || area.y < 0 || uint32_t(area.x + area.width) > screenWidth ||
        uint32_t(area.y + area.height) > screenHeight ||
        b.size() < pixelsAt + size_t(bytesPerLine) * screenHeight)
        return {};
    Picture p;
    p.width = area.width;
    p.height = area.height;
    p.pixels.reserve(size_t(area.width) * size_t(area.height));
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            // 4 bytes per pixel, with rows bytesPerLine bytes apart.
            const unsigned char* px = &b[pixelsAt + size_t(y) * bytesPerLine + size_t(x) * 4];
            // 0 = least significant byte first.
            uint32_t v = byteOrder == 0 ? uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16
                                        : uint32_t(px[3]) | uint32_t(px[2]) << 8 | uint32_t(px[1]) << 16;
            p.pixels.push_back(v);
        }
    return p;
}

} // namespace windowtest
