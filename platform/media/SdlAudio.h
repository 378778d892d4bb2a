#pragma once

namespace media {

// SDL's audio subsystem, running only while something plays or records (and
// for a moment to count the devices): while it runs, SDL keeps a thread
// that looks for new devices, on some systems every second.
class SdlAudio {
  public:
    struct Devices {
        int outputs = 0, inputs = 0;
    };

    // One more user; the first starts the subsystem. False (and no user)
    // when no audio driver can be had (headless machines).
    static bool acquire();
    // One user fewer; the subsystem stops with the last.
    static void release();
    // The output and input devices there are now.
    static Devices devices();
    // Whether the subsystem runs.
    static bool running();
};

} // namespace media
