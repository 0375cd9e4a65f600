/*
 * Puts the automatic driver on the live vehicle, takes it off again and reads how the level went.
 * Engaging finds or adds the driver component, gives it its hands and then its path; disengaging
 * disables it and zeroes pedals and steering. The outcome is read afresh on each call from the
 * game's own panels and crash counter, so no result is stored here between calls.
 */
#include "app/AutopilotRun.h"

#include <algorithm>
#include <cstdio>

#include "content/CourseBuilder.h"
#include "engine/core/Runtime.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerControlM.h"
#include "platform/Vehicle.h"
#include "vehicle/Autopilot.h"

namespace ts {

std::string LevelOutcome::line() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "level %d: %s, crashes %d, time %.2f s", level,
                  !decided ? "lost (time ran out)" : won ? "won" : "lost", crashes, gameTime);
    return buf;
}

bool engageAutopilot(Runtime& rt, int level, std::string& why, std::shared_ptr<vehicle::AutopilotHands> hands) {
    (void)rt;
    VehicleController* car = VehicleController::live();
    if (!car) {
        why = "no live vehicle in the scene";
        return false;
    }
    // A driver already on the vehicle is reused, so engaging twice does not add a second one.
    auto* pilot = car->sibling<vehicle::Autopilot>();
    if (!pilot) pilot = &car->object().add<vehicle::Autopilot>();
    pilot->setEnabled(false);  // hands from an earlier drive let go
    pilot->hands = std::move(hands);
    pilot->setEnabled(true);
    try {
        pilot->setPath(content::autopilotPath(level));
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    return true;
}

void disengageAutopilot(Runtime&) {
    if (VehicleController* car = VehicleController::live())
        if (auto* pilot = car->sibling<vehicle::Autopilot>()) pilot->setEnabled(false);
    OnScreenControls::setPedals(0, 0);
    OnScreenControls::setSteer(0);
}

LevelOutcome levelOutcome(Runtime& rt, int level) {
    LevelOutcome out;
    out.level = level;
    out.gameTime = rt.time();
    GameManager* gm = GameManager::instance;
    // Without a manager the outcome stays undecided with no crashes; only level and time are
    // filled in.
    if (!gm) return out;
    bool won = gm->levelCompletePanel && gm->levelCompletePanel->activeInHierarchy();
    bool lost = gm->levelFailedPanel && gm->levelFailedPanel->activeInHierarchy();
    out.decided = won || lost;
    out.won = won;
    int allowance = PlayerControlM::crashAllowance(level);
    // Read every frame: the live vehicle's rules first, a search only when it has none.
    PlayerControlM* rules = nullptr;
    if (VehicleController* car = VehicleController::live())
        if (SceneObject& o = car->object(); o.activeSelf() && !o.destroyed()) rules = o.get<PlayerControlM>();
    for (size_t i = 0; !rules && i < rt.objects().size(); ++i)
        if (SceneObject* o = rt.objects()[i]; o->activeSelf() && !o->destroyed()) rules = o->get<PlayerControlM>();
    // The counter holds the crashes still allowed, so the difference is the crashes made:
    // allowance 3 and counter 1 give 2. A counter below zero counts as zero, which caps the result
    // at the allowance.
    if (rules) out.crashes = allowance - std::max(0, rules->totalLevelCrashes);
    return out;
}

}  // namespace ts
