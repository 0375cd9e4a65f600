// Dump keys of the driving parts: the live vehicle, the chase camera, physics state and
// mirrors on object entries, and the Android bridge's calls.
#include "app/Dump.h"

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "app/RunViewer.h"
#include "frontend/MenuManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "props/MirrorReflection.h"
#include "engine/core/Runtime.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"
#include "services/AndroidBridge.h"

namespace ts::game {

namespace {

Json vec3(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

Json vehicleJson() {
    VehicleController* car = VehicleController::live();
    if (!car) return nullptr;
    Json v;
    v["position"] = vec3(car->object().position());
    v["speed"] = car->currentSpeed;
    v["maxSpeed"] = car->maxSpeed;
    v["gear"] = car->reverse() ? "reverse" : "drive";
    v["scheme"] = int(OnScreenControls::scheme);
    HandbrakeButton* hb = HandbrakeButton::active();
    v["handbrake"] = OnScreenControls::input().handbrake || (hb && (hb->pressed || hb->held()));
    const auto& in = OnScreenControls::input();
    v["pedals"] = {{"gas", in.gas}, {"brake", in.brake}};
    const float lock = car->tuning.maxSteerDegrees;
    v["steer"] = lock > 0 ? car->steerAngle() / lock : 0.0f;
    return v;
}

// The live level's run: its clock, rating and stored best. No replays yet.
Json runJson() {
    GameManager* gm = GameManager::instance;
    if (!gm) return nullptr;
    const LevelRun& r = gm->run;
    Json best = nullptr;
    if (r.best) best = Json{{"time", r.best->timeMs / 1000.0}, {"rating", r.best->stars}};
    Json replay = nullptr;
    if (RunViewer* v = RunViewer::current(); v && v->showing())
        replay = Json{{"playing", v->playing()}, {"speed", v->speed()}, {"position", v->position()}};
    return Json{{"time", r.time}, {"rating", r.rating}, {"best", best}, {"replay", replay}};
}

Json cameraJson() {
    auto* cam = findComponent<ChaseCamera>();
    if (!cam) return nullptr;
    return Json{{"distance", cam->distance}, {"height", cam->height}, {"orbit", cam->orbit}};
}

void physicsFields(SceneObject& o, Json& e) {
    auto* body = o.get<Rigidbody>();
    auto* box = o.get<BoxCollider>();
    auto* collider = box ? static_cast<Collider*>(box) : o.get<Collider>();
    if (!body && !collider) return;
    e["position"] = vec3(o.position());
    e["scale"] = vec3(o.localScale());
    if (collider) {
        Json c;
        if (box) c["size"] = vec3(box->size());
        c["trigger"] = collider->trigger();
        e["collider"] = c;
    }
    if (body) e["kinematic"] = body->kinematic();
}

// A planar mirror: the size of its reflection texture (0 while it has none) and how
// many reflection cameras it keeps.
void mirrorFields(SceneObject& o, Json& e) {
    auto* m = o.get<MirrorReflection>();
    if (!m) return;
    const RenderTextureRef& tex = m->reflectionTexture();
    e["mirror"] = {{"textureSize", tex ? tex->width : 0}, {"reflectionCameras", m->reflectionCameras().size()}};
}

// A particle field (the falling snow): how many particles it draws and whether it is on.
void particleFields(SceneObject& o, Json& e) {
    if (auto* p = o.get<ParticleField>()) e["particles"] = {{"count", p->count}, {"enabled", p->enabled()}};
}

}  // namespace

Json globalsJson() {
    Json g;
    g["LevelSelection.Level_No"] = levelNo();
    g["GameManagerGlobal.carContrlSelected"] = GameManagerGlobal::Instance().carContrlSelected;
    g["GameManager.Counter"] = GameManager::Counter;
    g["GameManager.continueVideoSecondary"] = GameManager::continueVideoSecondary;
    g["MenuManager.IsSound"] = MenuManager::IsSound;
    return g;
}

// Registered once per process, before the first dump.
void addGameDumpSections() {
    static bool added = false;
    if (added) return;
    added = true;
    addDumpSection([](Runtime&, Json& d) {
        d["vehicle"] = vehicleJson();
        d["camera"] = cameraJson();
        d["run"] = runJson();
        Json bridge = Json::array();
        for (auto& c : services::AndroidBridgeStandIn::calls()) bridge.push_back(c.text());
        d["bridge"] = bridge;
    });
    addObjectFields(physicsFields);
    addObjectFields(mirrorFields);
    addObjectFields(particleFields);
    addAdsDumpSection();
}

}  // namespace ts::game
