/*
 * Sorts the car's contacts and trigger overlaps by tag into crashes, coins, a win or a loss. Two
 * flags carry the state: isCollided holds off further crashes until the car leaves what it hit,
 * and outcomeDecided_ lets only the first win or loss through. The result goes to GameManager at
 * once, while its panel follows after a delay through CallComplete or LevelFailed. Level_No must
 * be set before start(), which takes the crash allowance from it.
 */
#include "gameplay/PlayerControlM.h"

#include <algorithm>
#include <cmath>

#include "gameplay/Cash.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelSelection.h"
#include "gameplay/ParkingBay.h"
#include "gameplay/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Vehicle.h"

namespace {

// Scene references and looked-up children may be null; those are skipped.
void setActive(ts::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

// Level 3 is tested before the range that contains it: levels 1, 2 and 4 allow 2 crashes, level 3
// allows 3, levels 5 to 15 allow 4 and later ones 6. With no level chosen the allowance is 0, so
// the first crash loses.
int PlayerControlM::crashAllowance(int level) {
    if (level <= 0) return 0;
    if (level == 3) return 3;
    if (level <= 4) return 2;
    if (level <= 15) return 4;
    return 6;
}

void PlayerControlM::start() {
    totalLevelCrashes = crashAllowance(LevelSelection::Level_No);
    if (totalCrashes) totalCrashes->text = std::to_string(totalLevelCrashes);
}

void PlayerControlM::crashSound() {
    ts::SceneObject* glass = ts::findObject("glassbreak");
    ts::AudioSource* sound = glass ? glass->get<ts::AudioSource>() : nullptr;
    if (!sound) {
        ts::Log::warning("PlayerControlM: no active glassbreak sound");
        return;
    }
    sound->stop();
    sound->play();
}

// Latches the contact, counts one crash and loses the level when the allowance runs out. With 2
// allowed, the first crash leaves 1 and returns; the second leaves 0 and decides the loss. Crashes
// after a decided outcome still count down and vibrate, but report nothing more.
void PlayerControlM::countCrash() {
    isCollided = true;
    --totalLevelCrashes;
    if (totalCrashes) totalCrashes->text = std::to_string(totalLevelCrashes);
    if (!crashImgs.empty()) setActive(crashImgs[0], true);
    ts::Device::vibrate();
    if (totalLevelCrashes > 0 || outcomeDecided_) return;
    outcomeDecided_ = true;
    if (GameManager::instance) GameManager::instance->runLost(LevelRun::Lost::Crashes, crashesUsed());
    setActive(lvlCompltCam, false);
    // A kinematic body does not answer to forces, so the car does not roll on while the failed
    // panel is pending.
    if (auto* body = object().get<ts::Rigidbody>()) body->setKinematic(true);
    ts::Log::info("hitting");
    invoke(&PlayerControlM::LevelFailed, 2.0);
}

void PlayerControlM::contactBegin(ts::SceneObject& other) {
    if (other.hasTag("EndPoint")) {
        if (outcomeDecided_) return;
        // Set before anything is reported, so a second touch of the end point, or a crash during
        // the delay, cannot change the win.
        outcomeDecided_ = true;
        if (GameManager::instance) GameManager::instance->runWon(parkingRating(other), crashesUsed());
        ts::Log::info("reached at end");
        setActive(lvlCompltCam, false);
        setActive(carcontrolbuttons, false);
        setActive(cameraFinishPoint, true);
        setActive(mirrorBg, false);
        if (mirrorBg) setActive(mirrorBg->child(0), false);
        if (cameracar)
            if (auto* cam = cameracar->get<ts::Camera>()) cam->setEnabled(false);
        setActive(mirrors, false);
        if (auto* body = object().get<ts::Rigidbody>()) body->setKinematic(true);
        if (auto* effect = other.child(1)) effect->setActive(true);
        else ts::Log::error("PlayerControlM: end point " + other.path() + " has no child 1");
        invoke(&PlayerControlM::CallComplete, 3.0);
        return;
    }
    // One hit counts once: the latch stays until contactEnd for a "fail" object or triggerExit for
    // a "pole". The end point is handled above it, so a latched crash does not block a win.
    if (isCollided) return;
    if (other.hasTag("fail")) {
        crashSound();
        if (auto* renderer = other.get<ts::MeshRenderer>(); renderer && renderer->drawn() && mat)
            renderer->setMaterial(mat);
        countCrash();
    } else if (other.hasTag("pole")) {
        ts::Log::info("intersecting");
        // As a trigger the pole no longer blocks the car, which can drive on through it;
        // triggerExit makes it solid again.
        if (auto* box = other.get<ts::BoxCollider>()) box->setTrigger(true);
        crashSound();
        countCrash();
    }
}

void PlayerControlM::contactEnd(ts::SceneObject& other) {
    if (other.hasTag("fail")) isCollided = false;
}

void PlayerControlM::triggerEnter(ts::SceneObject& other) {
    if (other.hasTag("coin")) {
        other.setActive(false);
        ts::Prefs::setInt(prefkeys::kTotalCash, cash::add(ts::Prefs::getInt(prefkeys::kTotalCash), 250));
        if (CoinsSound) CoinsSound->play();
        if (GameManager::instance) setActive(GameManager::instance->CoinsCash, true);
        invoke(&PlayerControlM::CoinsCashFalse, 2.0);
    } else if (other.hasTag("gameover")) {
        if (isCollided || outcomeDecided_) return;
        outcomeDecided_ = true;
        isCollided = true;
        // Reported before the counter is zeroed below, because crashesUsed() subtracts it: with 4
        // allowed and 1 used this gives 1, while afterwards it would give 4.
        if (GameManager::instance) GameManager::instance->runLost(LevelRun::Lost::Zone, crashesUsed());
        ts::Log::info("hitting");
        totalLevelCrashes = 0;
        ts::Device::vibrate();
        invoke(&PlayerControlM::LevelFailed, 1.0);
    }
}

// Ends a pole hit: the latch opens for the next crash and the pole's box becomes solid again once
// the car is out of it.
void PlayerControlM::triggerExit(ts::SceneObject& other) {
    if (!other.hasTag("pole")) return;
    isCollided = false;
    if (auto* box = other.get<ts::BoxCollider>()) box->setTrigger(false);
}

void PlayerControlM::CallComplete() {
    ts::Log::info("adfsdf");
    setActive(mirrors, false);
    if (GameManager::instance) GameManager::instance->showlevelComplete();
}

void PlayerControlM::LevelFailed() {
    if (mirrorBg) setActive(mirrorBg->child(0), false);
    if (GameManager::instance) GameManager::instance->showLevelFailed();
}

void PlayerControlM::CoinsCashFalse() {
    if (GameManager::instance) setActive(GameManager::instance->CoinsCash, false);
}

// Shows NewMaterial for a moment. ChangeMat1 then sets oldMaterial as assigned in the scene, not
// whatever the renderer carried before.
void PlayerControlM::ChangeMat() {
    ts::Log::info("check...");
    if (changeMatM)
        if (auto* renderer = changeMatM->get<ts::MeshRenderer>()) renderer->setMaterial(NewMaterial);
    invoke(&PlayerControlM::ChangeMat1, 0.5);
}

void PlayerControlM::ChangeMat1() {
    if (changeMatM)
        if (auto* renderer = changeMatM->get<ts::MeshRenderer>()) renderer->setMaterial(oldMaterial);
}

void PlayerControlM::Stop() { cancelInvoke(); }

// Stored as a size, so reversing counts like driving forward; without a vehicle controller the
// last value stays.
void PlayerControlM::update() {
    if (auto* car = object().get<ts::VehicleController>()) lastSpeed_ = std::abs(car->currentSpeed);
}

// Derived from the allowance instead of being counted, so it relies on Level_No staying the same
// during the run. At level 0 one crash leaves -1 and gives 0 - (-1) = 1.
int PlayerControlM::crashesUsed() const {
    const int used = crashAllowance(LevelSelection::Level_No) - totalLevelCrashes;
    return used < 0 ? 0 : used;
}

// Builds the car's rectangle on the ground and has parking::rate compare it with the bay in world
// coordinates.
int PlayerControlM::parkingRating(const ts::SceneObject& endPoint) const {
    const auto* bay = ParkingBay::on(endPoint);
    if (!bay) {
        ts::Log::warning("PlayerControlM: end point " + endPoint.path() + " has no parking bay; rated 3");
        return 3;
    }
    // The car's footprint: its box collider on the ground, else the vehicle's size.
    const ts::SceneObject& car = object();
    // Used as it stands only when the car has neither a box collider nor a vehicle controller.
    ts::Vec3 size{1.8f, 1.4f, 4.2f}, centre{0.0f};
    if (const auto* box = car.get<ts::BoxCollider>()) {
        size = box->size();
        centre = box->center();
    } else if (const auto* vc = car.get<ts::VehicleController>()) {
        size = {vc->tuning.width, vc->tuning.height, vc->tuning.length};
    }
    // The collider's centre may lie off the car's origin, so the offset is turned with the car
    // before its position is added.
    const ts::Vec3 c = car.rotation() * centre + car.position();
    const ts::Vec3 f = car.forward();
    parking::Rect footprint{{c.x, c.z}, {size.x, size.z}, std::atan2(f.x, f.z) * 57.29577951f};
    float speed = lastSpeed_;
    // The contact may already have slowed the car, so the larger of the previous and the current
    // speed counts: 14 before and 3 now is rated as 14.
    if (const auto* vc = car.get<ts::VehicleController>()) speed = std::max(speed, std::abs(vc->currentSpeed));
    return parking::rate(bay->world(), footprint, speed);
}
