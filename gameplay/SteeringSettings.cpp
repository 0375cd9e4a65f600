/*
 * Loads the steering sensitivity and the tilt's neutral roll from the preferences into the static
 * fields of OnScreenControls, and writes the player's changes back. The slider works in 0 to 1,
 * the rest in percent; sliderValue and percentAt convert between them, and percentAt, like
 * stored(), yields only whole steps.
 */
#include "gameplay/SteeringSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/PrefKeys.h"
#include "platform/Motion.h"
#include "platform/Prefs.h"
#include "platform/Vehicle.h"

namespace {
constexpr int kMin = ts::OnScreenControls::kMinSensitivity, kMax = ts::OnScreenControls::kMaxSensitivity;
}  // namespace

int SteeringSettings::stored() {
    const int v = ts::Prefs::getInt(prefkeys::kSteerSensitivity, 100);
    // Clamping first keeps the integer division on non-negative numbers, and half a step added
    // makes it round to the nearest: 87 gives (37 + 5) / 10 = 4 steps above 50, so 90.
    return kMin + (std::clamp(v, kMin, kMax) - kMin + kStep / 2) / kStep * kStep;
}

float SteeringSettings::sliderValue(int percent) { return float(percent - kMin) / float(kMax - kMin); }

int SteeringSettings::percentAt(float v) {
    // A slider value that is not finite counts as 100 percent, since clamp and lround cannot make
    // a usable number of NaN. For ordinary input, 0.5 means 125 percent, 7.5 steps, which rounds
    // to 8 and gives 130.
    if (!std::isfinite(v)) v = sliderValue(100);
    const float percent = float(kMin) + std::clamp(v, 0.0f, 1.0f) * float(kMax - kMin);
    return kMin + int(std::lround((percent - float(kMin)) / float(kStep))) * kStep;
}

void SteeringSettings::show(int percent) {
    if (sensitivityTxt) sensitivityTxt->text = "STEERING " + std::to_string(percent) + "%";
}

void SteeringSettings::wake() {
    // A damaged roll is brought onto the half turn either way.
    const int neutral = std::clamp(ts::Prefs::getInt(prefkeys::kTiltNeutral, 0), -18000, 18000);
    ts::OnScreenControls::tiltNeutral = float(neutral) / 100.0f;
    const int percent = stored();
    ts::OnScreenControls::steerSensitivity = percent;
    show(percent);
    if (!sensitivity) return;
    // Set before the listener is added, so the stored value is shown without being written back.
    sensitivity->setValue(sliderValue(percent));
    sensitivity->onValueChanged.push_back([this](float v) {
        const int p = percentAt(v);
        if (p == ts::OnScreenControls::steerSensitivity) return;  // one write a step, not a frame
        ts::OnScreenControls::steerSensitivity = p;
        ts::Prefs::setInt(prefkeys::kSteerSensitivity, p);
        show(p);
    });
}

void SteeringSettings::CalibrateTilt() {
    const bool done = ts::OnScreenControls::calibrateTilt();
    if (done) {
        const int neutral = int(std::lround(ts::OnScreenControls::tiltNeutral * 100.0f));
        if (neutral != ts::Prefs::getInt(prefkeys::kTiltNeutral, 0)) ts::Prefs::setInt(prefkeys::kTiltNeutral, neutral);
    }
    if (calibrateTxt)
        calibrateTxt->text = done ? "STRAIGHT AHEAD SET" : ts::Motion::hasReading() ? "HOLD THE DEVICE UP" : "NO TILT SENSOR";
}
