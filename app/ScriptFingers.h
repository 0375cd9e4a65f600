#pragma once
// The fingers of a script: the `pointer` and `touch` commands and the built-in driver's
// hands on the on-screen controls reach the interface through them, as a player's do.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"

namespace ts {

class FingerHands;

class ScriptFingers : public System {
public:
    explicit ScriptFingers(Runtime& rt) : rt_(rt) {}

    ui::Interaction ui;  // the primary pointer's widgets; `pointer` drives it at once
    ui::Fingers fingers{ui};

    enum class Kind { Down, Move, Up };
    // A finger event for the next frame's input step, where a device's would arrive.
    void queue(Kind kind, int id, Vec2 at);
    bool pending(int id) const;  // an event of finger `id` waits for the next frame

    // Writes every finger event from here on to `file` as script lines (`frames N`
    // between them), so the same run can be replayed by touches alone. False when the
    // file cannot be written.
    bool record(const std::string& file);
    void stopRecording();

    // The canvas the interface is laid out on now (the runtime's screen size).
    const ui::Canvas& canvas();

    // The built-in driver's hands, when it drives by touch: they act after each update.
    std::weak_ptr<FingerHands> hands;

    void input() override;
    void afterUpdate() override;
    void objectDestroyed(SceneObject& obj) override { fingers.forget(obj); }

private:
    struct Event {
        Kind kind;
        int id;
        Vec2 at;
    };
    Runtime& rt_;
    std::vector<Event> queued_;
    std::unique_ptr<std::ofstream> record_;
    uint64_t lastRecorded_ = 0;  // frame of the last recorded events
};

}  // namespace ts
