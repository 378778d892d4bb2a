#pragma once

namespace media {

// Starts SDL's audio subsystem once per process; false when no audio driver
// can be had (headless machines), in which case callers play or record nothing.
struct SdlAudio {
    static bool ensureStarted();
};

} // namespace media
