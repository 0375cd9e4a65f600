/*
 * Applies one of three on-screen control schemes and lights the matching highlight. The choice is
 * kept in GameManagerGlobal, from where GameManager::start passes it back in when a driving scene
 * begins.
 */
#include "gameplay/CarControlType.h"

#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Vehicle.h"

void CarControlType::SelectControlType(int n) {
    static constexpr ts::ControlScheme kSchemes[] = {ts::ControlScheme::SteeringWheel, ts::ControlScheme::TouchButtons,
                                                     ts::ControlScheme::Tilt};
    auto& global = GameManagerGlobal::Instance();
    if (n >= 0 && n <= 2) {
        ts::OnScreenControls::scheme = kSchemes[n];
        ts::Time::setTimeScale(1);
        if (GameManager::instance && GameManager::instance->SettingsPanel)
            GameManager::instance->SettingsPanel->setActive(false);
        global.carContrlSelected = n;
    }
    if (highlights.size() < 3)
        ts::Log::error("CarControlType: " + std::to_string(highlights.size()) + " highlights, 3 expected");
    for (size_t i = 0; i < highlights.size() && i < 3; ++i)
        if (highlights[i]) highlights[i]->setActive(false);
    // Read back from the global, so an n outside 0..2 keeps the scheme but still redraws the
    // earlier choice: n = 5 with 1 stored lights highlight 1.
    const int chosen = global.carContrlSelected;
    if (chosen >= 0 && size_t(chosen) < highlights.size() && highlights[size_t(chosen)])
        highlights[size_t(chosen)]->setActive(true);
}
