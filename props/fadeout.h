#pragma once
// A picture that fades out each time its object is enabled: the tint turns white and
// the opacity falls from 1 by each frame's duration (about one second of game time),
// ending at the last value that was not negative. Making the object inactive stops it.
#include "platform/Component.h"

class fadeout : public ts::Component {
public:
    static constexpr double kStep = 0.01;  // seconds of game time between steps

    void onEnable() override;
    // The fade; with fadeAway false it ends at once and changes nothing.
    ts::Routine FadeImage(bool fadeAway);
};
