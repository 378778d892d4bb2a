#include "platform/media/SdlAudio.h"

#include <SDL.h>

#include <mutex>

namespace media {

bool SdlAudio::ensureStarted() {
    static std::mutex mutex;
    static bool tried = false, ok = false;
    std::lock_guard lock(mutex);
    if (!tried) {
        tried = true;
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return ok;
}

} // namespace media
