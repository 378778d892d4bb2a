/*
 * Counts the users of SDL's audio subsystem under one mutex. The first successful acquire starts
 * the subsystem and the release that brings the count back to zero stops it.
 */
#include "platform/media/SdlAudio.h"

#include <SDL.h>

#include <mutex>

namespace media {

namespace {

// Never destroyed: a voice may end while the process exits.
struct Users {
    std::mutex mutex;
    int count = 0;
};

Users& users() {
    static auto* u = new Users();
    return *u;
}

} // namespace

bool SdlAudio::acquire() {
    auto& u = users();
    std::lock_guard lock(u.mutex);
    if (u.count == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    ++u.count;
    return true;
}

void SdlAudio::release() {
    auto& u = users();
    std::lock_guard lock(u.mutex);
    // A release without a matching acquire is ignored, so the count never goes below zero.
    if (u.count == 0) return;
    if (--u.count == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudio::Devices SdlAudio::devices() {
    Devices d;
    // When the subsystem cannot start, both counts stay zero.
    if (!acquire()) return d;
    d.outputs = SDL_GetNumAudioDevices(0);
    d.inputs = SDL_GetNumAudioDevices(1);
    release();
    return d;
}

bool SdlAudio::running() {
    auto& u = users();
    std::lock_guard lock(u.mutex);
    return u.count > 0;
}

} // namespace media
