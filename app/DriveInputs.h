#pragma once
// The driver's inputs from the keyboard and from gamepads, merged and handed to the
// vehicle package's controls (the same feeds touch and scripts use) when the merged
// value changes: the pedals pressed furthest, the keys' steering before the stick's,
// the handbrake when either holds it. Each runner keeps one.
#include "engine/media/Gamepads.h"

namespace ts {

class DriveInputs {
public:
    void setKeys(const media::DriveKeys& keys);
    void setPads(const media::DriveKeys& pads);
    media::DriveKeys merged() const;

private:
    void apply();
    media::DriveKeys keys_, pads_, applied_;
};

}  // namespace ts
