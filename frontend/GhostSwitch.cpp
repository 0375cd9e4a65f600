/*
 * Reads and flips one stored on/off preference and mirrors it in a caption.
 */
#include "frontend/GhostSwitch.h"

#include "gameplay/PrefKeys.h"
#include "platform/Prefs.h"

bool GhostSwitch::on() {
    return !ts::Prefs::hasKey(prefkeys::kGhostCar) || ts::Prefs::getInt(prefkeys::kGhostCar) != 0;
}

void GhostSwitch::start() { show(); }

// With nothing stored yet, the first press writes 0.
void GhostSwitch::OnClickGhost() {
    ts::Prefs::setInt(prefkeys::kGhostCar, on() ? 0 : 1);
    show();
}

void GhostSwitch::show() {
    if (caption) caption->text = on() ? "GHOST CAR: ON" : "GHOST CAR: OFF";
}
