#pragma once
// The driver's inputs from the keyboard and from gamepads, merged and handed to the
// vehicle package's controls (the same feeds touch and scripts use) when the merged
// value changes: the pedals pressed furthest, the keys' steering before the stick's
// (the stick's through the steering sensitivity), the handbrake when either holds it.
// Each runner keeps one, as a system of its runtime: at each frame's input step it looks
// again, since a modal card (a full-screen ad) takes the driving away while it shows, as
// it takes taps, and gives back what is still held when it goes; a changed sensitivity
// applies then too.
#include "engine/core/Runtime.h"
#include "engine/media/Gamepads.h"

namespace ts {

class DriveInputs : public System {
public:
    void input() override { apply(); }
    void setKeys(const media::DriveKeys& keys);
    void setPads(const media::DriveKeys& pads);
    media::DriveKeys merged() const;

private:
    void apply();
    media::DriveKeys keys_, pads_, applied_;
};

}  // namespace ts
