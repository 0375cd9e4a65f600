#pragma once
// Sound: plays the AudioSource components' clips, synthesised in code, through an
// SDL audio device. Silent while the listener is paused (the sound setting) and,
// separately, while the window has no focus (a master volume of its own).
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "platform/Rendering.h"

namespace ts::media {

// Clip names: "glassbreak" (crash), "cash" (pick-up), "engine" (loop; pitch follows
// the source's pitch), "click" (button). Mono float samples at `rate`.
bool synthesiseClip(const std::string& name, int rate, std::vector<float>& out);

class AudioSystem : public System {
public:
    // openDevice false: no device, mix() is called by hand (tests). Otherwise the device
    // opens on a thread of its own; until it is there nothing is heard.
    explicit AudioSystem(bool openDevice = true);
    ~AudioSystem() override;

    void render() override;  // step 8: starts, stops and updates voices
    void objectDestroyed(SceneObject& obj) override;

    void playClip(const std::string& name, float volume = 1);
    // Window focus: muted while unfocused, restored on return. Also muted while
    // Application::focused() is false (the window's own events, or a script).
    void setFocusMuted(bool muted) { focusMuted_ = muted; }
    bool focusMuted() const { return focusMuted_; }
    float masterVolume() const;

    // Mixes `frames` mono samples; called by the device thread.
    void mix(float* out, int frames);
    int voiceCount() const;
    bool deviceOpen() const { return device_ != 0; }
    static constexpr int kRate = 44100;
    static constexpr float kCeiling = 0.98f;  // the mix's peak after the limiter

private:
    struct Voice {
        const std::vector<float>* clip;
        double pos = 0;
        float volume = 1, pitch = 1;
        bool loop = false;
        const AudioSource* source = nullptr;
    };
    const std::vector<float>* clip(const std::string& name);
    void limit(float* out, int frames);

    void open();

    std::thread opener_;
    std::atomic<uint32_t> device_{0};
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<float>> clips_;
    std::vector<Voice> voices_;
    std::map<const AudioSource*, int> seenPlays_;
    bool focusMuted_ = false;
    bool listenerPaused_ = false;
    bool away_ = false;  // Application::focused() was false at the last render
    float limiterGain_ = 1;  // the device thread's, under mutex_
};

}  // namespace ts::media
