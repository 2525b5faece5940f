// SDL_mixer, loaded when a sound device is first opened.
//
// The executable does not link SDL_mixer: with its decoders (FluidSynth and the GLib, JACK and
// PulseAudio libraries it brings) it is a fifth of the shared libraries the game would load at
// start-up, and a run without a sound device (headless, tests) never plays through it. The mixer
// functions MixerBackend.cpp calls are defined here instead; the first call opens the system's
// SDL_mixer and each forwards to the real function. When it cannot be opened, opening the device
// fails with that reason, and the game records its sounds as it does without a device.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace {

struct Mixer {
    void* lib = nullptr;
    int (*init)(int) = nullptr;
    void (*quit)() = nullptr;
    int (*openAudio)(int, Uint16, int, int) = nullptr;
    void (*closeAudio)() = nullptr;
    int (*allocateChannels)(int) = nullptr;
    Mix_Chunk* (*loadWavRw)(SDL_RWops*, int) = nullptr;
    void (*freeChunk)(Mix_Chunk*) = nullptr;
    int (*playChannel)(int, Mix_Chunk*, int) = nullptr;
    int (*haltChannel)(int) = nullptr;
    int (*playing)(int) = nullptr;
    int (*volume)(int, int) = nullptr;
};

const Mixer& mixer() {
    static Mixer m;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"})
            if ((m.lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!m.lib) return;
        auto get = [](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(m.lib, symbol));
        };
        get(m.init, "Mix_Init");
        get(m.quit, "Mix_Quit");
        get(m.openAudio, "Mix_OpenAudio");
        get(m.closeAudio, "Mix_CloseAudio");
        get(m.allocateChannels, "Mix_AllocateChannels");
        get(m.loadWavRw, "Mix_LoadWAV_RW");
        get(m.freeChunk, "Mix_FreeChunk");
        get(m.playChannel, "Mix_PlayChannel");
        get(m.haltChannel, "Mix_HaltChannel");
        get(m.playing, "Mix_Playing");
        get(m.volume, "Mix_Volume");
        if (!m.openAudio || !m.loadWavRw || !m.playChannel) {
            dlclose(m.lib);
            m = Mixer{};
        }
    });
    return m;
}

}  // namespace

extern "C" {

int Mix_Init(int flags) { return mixer().init ? mixer().init(flags) : 0; }
void Mix_Quit(void) {
    if (mixer().quit) mixer().quit();
}
int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
    if (!mixer().openAudio) return SDL_SetError("the SDL_mixer library cannot be loaded");
    return mixer().openAudio(frequency, format, channels, chunksize);
}
void Mix_CloseAudio(void) {
    if (mixer().closeAudio) mixer().closeAudio();
}
int Mix_AllocateChannels(int count) { return mixer().allocateChannels ? mixer().allocateChannels(count) : 0; }
Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
    if (mixer().loadWavRw) return mixer().loadWavRw(src, freesrc);
    if (freesrc && src) SDL_RWclose(src);
    SDL_SetError("the SDL_mixer library cannot be loaded");
    return nullptr;
}
void Mix_FreeChunk(Mix_Chunk* chunk) {
    if (mixer().freeChunk) mixer().freeChunk(chunk);
}
int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
    return mixer().playChannel ? mixer().playChannel(channel, chunk, loops) : -1;
}
int Mix_HaltChannel(int channel) { return mixer().haltChannel ? mixer().haltChannel(channel) : 0; }
int Mix_Playing(int channel) { return mixer().playing ? mixer().playing(channel) : 0; }
int Mix_Volume(int channel, int volume) { return mixer().volume ? mixer().volume(channel, volume) : 0; }

}  // extern "C"
