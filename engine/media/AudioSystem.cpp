/*
 * Makes sound clips in code as mono floats and mixes the sounding ones into the audio device's
 * buffer. On the game's side, render() compares the AudioSource components with the list of voices
 * and starts, updates or drops voices to match, while playClip() adds voices that belong to no
 * source. On the device's side, SDL's callback runs mix(), which advances the voices, removes
 * finished ones and passes the sum through limit(). The voices and the clip cache they point into
 * are shared by both threads, so those methods hold mutex_ while they use them.
 */
#include "engine/media/AudioSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/Log.h"

namespace ts::media {

namespace {
constexpr float kTau = 6.2831853f;

// A linear congruential step: the unsigned product wraps modulo 2^32, which is well defined. The
// low 8 bits, the least random ones, are dropped, and the remaining 24 fit a float exactly, so the
// result runs from -1 to just under 1.
float noise(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24) * 2 - 1;
}

// SDL counts bytes while mix() counts samples: a buffer of 4096 bytes holds 1024 mono floats.
void sdlCallback(void* self, Uint8* stream, int len) {
    static_cast<AudioSystem*>(self)->mix(reinterpret_cast<float*>(stream), len / int(sizeof(float)));
}
}  // namespace

bool synthesiseClip(const std::string& name, int rate, std::vector<float>& out) {
    out.clear();
    // The fixed seed gives a name and rate the same samples on each call. Adding or reordering
    // noise() calls changes what follows them.
    uint32_t seed = 12345;
    auto len = [&](float s) { out.assign(size_t(s * float(rate)), 0.0f); };
    if (name == "glassbreak") {
        len(0.9f);
        // A crack of noise, then shards: short high ringing pings at random times.
        for (size_t i = 0; i < out.size(); ++i) {
            float t = float(i) / float(rate);
            out[i] = noise(seed) * std::exp(-t * 18) * 0.8f;
        }
        // Starts are about 0.043 s apart with up to 0.03 s of jitter either way. The first can
        // come out at -0.01 s, hence the clamp to 0 before the conversion to size_t. The pitch
        // falls between 2500 and 6000 Hz.
        for (int k = 0; k < 14; ++k) {
            float start = 0.02f + 0.6f * float(k) / 14 + 0.03f * noise(seed);
            float f = 2500 + 3500 * (noise(seed) * 0.5f + 0.5f);
            size_t s0 = size_t(std::max(0.0f, start) * float(rate));
            // A ping is cut after an eighth of a second, when its envelope is down to exp(-5),
            // under 1 %, so the cut is not heard as a click.
            for (size_t i = s0; i < out.size() && i < s0 + size_t(rate / 8); ++i) {
                float t = float(i - s0) / float(rate);
                out[i] += std::sin(kTau * f * t) * std::exp(-t * 40) * 0.35f;
            }
        }
    } else if (name == "cash") {
        len(0.45f);
        for (size_t i = 0; i < out.size(); ++i) {
            float t = float(i) / float(rate);
            float f = t < 0.09f ? 988 : 1319;  // two rising chimes
            // Time since the current chime began, so the envelope starts afresh at the second one;
            // the first has faded to about 0.44 by then.
            float t0 = t < 0.09f ? t : t - 0.09f;
            out[i] = std::sin(kTau * f * t) * std::exp(-t0 * 9) * 0.5f;
        }
    } else if (name == "engine") {
        len(1.0f);  // a whole number of cycles of every partial: loops without a seam
        for (size_t i = 0; i < out.size(); ++i) {
            float t = float(i) / float(rate);
            // The frequencies must stay whole numbers of Hz for the one-second loop to close. The
            // weights add up to 1, so v stays within -1..1 before it is scaled down.
            float v = 0.5f * std::sin(kTau * 55 * t) + 0.25f * std::sin(kTau * 110 * t) +
                      0.15f * std::sin(kTau * 165 * t + 0.5f) + 0.1f * (std::sin(kTau * 27 * t) > 0 ? 1.0f : -1.0f);
            out[i] = v * 0.4f;
        }
    } else if (name == "click") {
        len(0.03f);
        for (size_t i = 0; i < out.size(); ++i) {
            float t = float(i) / float(rate);
            out[i] = (std::sin(kTau * 1800 * t) * 0.6f + noise(seed) * 0.2f) * std::exp(-t * 220);
        }
    } else {
        return false;
    }
    return true;
}

AudioSystem::AudioSystem(bool openDevice) {
    if (!openDevice) return;
    // Finding a sound device takes a while, longest where there is none: it opens on a
    // thread of its own while the first frames are drawn, and sounds start once it is there.
    opener_ = std::thread([this] { open(); });
}

// Runs on opener_. A failure leaves device_ at 0, and the subsystem is shut down here if it had
// started, because the destructor does that only for an open device.
void AudioSystem::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("no sound: ") + SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = sdlCallback;
    want.userdata = this;
    // The last 0 allows no change of format: SDL converts where the hardware differs, so the
    // callback gets mono floats at kRate whatever `have` says.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!id) {
        Log::warning(std::string("no sound device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // A device opens paused; this starts the callbacks.
    SDL_PauseAudioDevice(id, 0);
    device_ = id;
}

AudioSystem::~AudioSystem() {
    // The join comes first, since open() may still be about to set device_, and destroying a
    // joinable thread would end the program. Closing the device then stops the callbacks before
    // the members they use go away.
    if (opener_.joinable()) opener_.join();
    if (uint32_t id = device_) {
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Call with mutex_ held. The pointers stay valid as clips are added, because a std::map does not
// move its elements; voices rely on that. An unknown name leaves an empty entry, so it is warned
// about once and gives nullptr from then on.
const std::vector<float>* AudioSystem::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.empty() ? nullptr : &it->second;
    auto& c = clips_[name];
    if (!synthesiseClip(name, kRate, c)) Log::warning("no sound named \"" + name + "\"");
    return c.empty() ? nullptr : &c;
}

// Muting only scales the output: mix() still advances the voices, so a loop comes back further
// along and a short sound may end unheard.
float AudioSystem::masterVolume() const { return (focusMuted_ || away_ || listenerPaused_) ? 0.0f : 1.0f; }

void AudioSystem::playClip(const std::string& name, float volume) {
    std::lock_guard lock(mutex_);
    float group = Runtime::exists() ? Audio::groupVolume("effects") : 1.0f;  // interface sounds are effects
    // With no source, render()'s clean-up leaves the voice alone and it plays to its end. The
    // group volume is taken once, here.
    if (auto* c = clip(name)) voices_.push_back({c, 0, volume * group, 1, false, nullptr});
}

void AudioSystem::render() {
    if (!Runtime::exists()) return;
    std::lock_guard lock(mutex_);
    listenerPaused_ = Audio::listenerPaused();
    away_ = !Application::focused();
    std::set<const AudioSource*> live;
    for (SceneObject* o : Runtime::current().objects()) {
        if (o->destroyed()) continue;
        for (auto* src : o->getAll<AudioSource>()) {
            live.insert(src);
            // A source met for the first time counts as seen at 0 plays, so a play made before
            // this pass still sounds.
            int& seen = seenPlays_.try_emplace(src, 0).first->second;
            bool on = src->activeAndEnabled();
            auto voice = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == src; });
            if (src->plays() > seen && on) {
                // A new play restarts the source's sound.
                if (voice != voices_.end()) voices_.erase(voice);
                if (auto* c = clip(src->clip))
                    voices_.push_back({c, 0, src->volume * Audio::groupVolume(src->group), src->pitch, src->loop, src});
                voice = voices_.end();
            }
            // Taken over even when the source is off: a play made while disabled is dropped, not
            // saved up for when it is enabled.
            seen = src->plays();
            for (auto& v : voices_)
                if (v.source == src) {
                    v.volume = src->volume * Audio::groupVolume(src->group);
                    // Keeps the position moving forwards, so a single sound does end. A voice
                    // started above passes here under the same lock, so mix() does not meet its
                    // raw pitch.
                    v.pitch = std::clamp(src->pitch, 0.05f, 4.0f);
                    v.loop = src->loop;
                }
            if (!on || !src->playing())
                voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                             [&](const Voice& v) { return v.source == src; }),
                              voices_.end());
        }
    }
    // Sources that are gone.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.source && !live.count(v.source); }),
                  voices_.end());
    // Counts are keyed by address. Were an old count of 3 left behind, a new source at the same
    // address would have its first plays ignored.
    for (auto it = seenPlays_.begin(); it != seenPlays_.end();)
        it = live.count(it->first) ? std::next(it) : seenPlays_.erase(it);
}

// Forgets the sources at once, without waiting for the next render(), as their addresses may be
// reused before then.
void AudioSystem::objectDestroyed(SceneObject& obj) {
    std::lock_guard lock(mutex_);
    for (auto* src : obj.getAll<AudioSource>()) {
        seenPlays_.erase(src);
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == src; }),
                      voices_.end());
    }
}

void AudioSystem::mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    std::lock_guard lock(mutex_);
    float master = masterVolume();
    for (auto& v : voices_) {
        // Not empty, since clip() gives nullptr for an empty clip; the wrap and c[0] below depend
        // on it.
        const auto& c = *v.clip;
        const size_t size = c.size();
        double n = double(size);
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= n) {
                if (!v.loop) break;
                // Keeps the fraction, so the loop stays in step: in a clip of 44100 samples,
                // position 44100.5 becomes 0.5.
                v.pos = std::fmod(v.pos, n);
            }
            // Between two samples, linearly: a pitched sound has no stair steps. A looping
            // sound runs on into its start; a single one into silence.
            size_t k = size_t(v.pos);
            // Position 10.25 gives three quarters of sample 10 and one quarter of sample 11.
            float t = float(v.pos - double(k));
            float next = k + 1 < size ? c[k + 1] : v.loop ? c[0] : 0.0f;
            out[i] += (c[k] + (next - c[k]) * t) * v.volume * master;
            v.pos += v.pitch;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.pos >= double(v.clip->size()); }),
                  voices_.end());
    limit(out, frames);
}

void AudioSystem::limit(float* out, int frames) {
    // A peak limiter: the gain drops at once to keep a loud sum under the ceiling, and
    // comes back over about 60 ms, so crashes over the engine duck instead of clipping.
    const float release = 1.0f - std::exp(-1.0f / (0.06f * float(kRate)));
    for (int i = 0; i < frames; ++i) {
        float peak = std::abs(out[i]);
        limiterGain_ += (1.0f - limiterGain_) * release;
        // Comes after the recovery step, so the gain just won back cannot lift this sample over
        // the ceiling. A peak of 1.96 sets the gain to 0.5. The division is by a nonzero peak, as
        // silence does not pass the test.
        if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
        out[i] = std::clamp(out[i] * limiterGain_, -kCeiling, kCeiling);
    }
}

int AudioSystem::voiceCount() const {
    std::lock_guard lock(mutex_);
    return int(voices_.size());
}

}  // namespace ts::media
