#include "platform/frontend/window_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

// Speaker: a square wave from a queue of tones, so that each sounds its whole length even
// when the next call comes a little early or late.

struct Tone {
    unsigned frequency;
    uint32_t samples;
};
constexpr int TONE_QUEUE = 32;
constexpr int16_t AMPLITUDE = 6000;
SDL_AudioDeviceID audio = 0;
bool audio_tried = false;
int audio_rate = 44100;
Tone tones[TONE_QUEUE];
int tone_head = 0, tone_count = 0;
uint32_t wave_acc = 0;  // phase: toggles each time it passes the sample rate
bool wave_high = false;

void AudioCallback(void*, Uint8* stream, int len) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int n = len / 2;
    for (int i = 0; i < n; ++i) {
        if (tone_count == 0) {
            out[i] = 0;
            continue;
        }
        Tone& t = tones[tone_head];
        // Beyond half the sample rate a square wave is only aliasing: those play as silence.
        if (t.frequency == 0 || t.frequency * 2 >= static_cast<unsigned>(audio_rate)) {
            out[i] = 0;
        } else {
            wave_acc += 2 * t.frequency;
            if (wave_acc >= static_cast<uint32_t>(audio_rate)) {
                wave_acc -= static_cast<uint32_t>(audio_rate);
                wave_high = !wave_high;
            }
            out[i] = wave_high ? AMPLITUDE : static_cast<int16_t>(-AMPLITUDE);
        }
        if (--t.samples == 0) {
            tone_head = (tone_head + 1) % TONE_QUEUE;
            --tone_count;
        }
    }
}

// alsa-lib reports a missing sound card on standard error, line after line; a machine
// without one is simply silent, so its words go to /dev/null while the device is sought.
struct QuietStderr {
    int saved = dup(2), null = open("/dev/null", O_WRONLY);
    QuietStderr() {
        if (saved >= 0 && null >= 0) dup2(null, 2);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved >= 0) dup2(saved, 2), close(saved);
        if (null >= 0) close(null);
    }
};

bool OpenAudio() {
    if (audio_tried) return audio != 0;
    audio_tried = true;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = AudioCallback;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    audio_rate = have.freq > 0 ? have.freq : 44100;
    SDL_PauseAudioDevice(audio, 0);
    return true;
}


}  // namespace

void CloseAudio() {
    if (audio) SDL_CloseAudioDevice(audio);
    if (audio_tried && audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio = 0;
    audio_tried = false;
    tone_count = tone_head = 0;
}

void AudioTone(unsigned frequency, unsigned ms) {
    if (ms == 0 || !OpenAudio()) return;
    uint32_t samples = static_cast<uint32_t>(static_cast<uint64_t>(ms) * static_cast<uint64_t>(audio_rate) / 1000);
    if (samples == 0) return;
    SDL_LockAudioDevice(audio);
    uint64_t queued = 0;
    for (int i = 0; i < tone_count; ++i) queued += tones[(tone_head + i) % TONE_QUEUE].samples;
    // A machine that outruns its speaker (a virtual clock) drops tones past a few seconds.
    if (tone_count < TONE_QUEUE && queued < static_cast<uint64_t>(audio_rate) * 3) {
        tones[(tone_head + tone_count) % TONE_QUEUE] = {frequency, samples};
        ++tone_count;
    }
    SDL_UnlockAudioDevice(audio);
}
