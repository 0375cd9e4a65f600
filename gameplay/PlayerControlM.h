#pragma once
// On every vehicle: turns the car's contacts into crashes, a lost or a won level,
// and cash pick-ups.
#include <vector>

#include "platform/Component.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"

class PlayerControlM : public ts::Component {
public:
    // Set in the scene.
    ts::TextLabel* totalCrashes = nullptr;
    std::vector<ts::SceneObject*> crashImgs;
    ts::SceneObject* carcontrolbuttons = nullptr;
    ts::SceneObject* cameraFinishPoint = nullptr;
    ts::SceneObject* cameracar = nullptr;
    ts::SceneObject* mirrors = nullptr;
    ts::SceneObject* mirrorBg = nullptr;
    ts::SceneObject* lvlCompltCam = nullptr;
    ts::MaterialRef mat;
    ts::AudioSource* CoinsSound = nullptr;
    ts::SceneObject* changeMatM = nullptr;
    ts::MaterialRef NewMaterial, oldMaterial;

    // Run time.
    int totalLevelCrashes = 0;  // crashes still allowed; may go below 0
    bool isCollided = false;    // contact latch

    // Crashes allowed at a level.
    static int crashAllowance(int level);

    void start() override;
    void contactBegin(ts::SceneObject& other) override;
    void contactEnd(ts::SceneObject& other) override;
    void triggerEnter(ts::SceneObject& other) override;
    void triggerExit(ts::SceneObject& other) override;

    void CallComplete();
    void LevelFailed();
    void CoinsCashFalse();
    void ChangeMat();
    void ChangeMat1();
    void Stop();
    void update() override;

    // The rating of stopping against `endPoint` now, 1..3 (3 when the end point has no bay).
    int parkingRating(const ts::SceneObject& endPoint) const;

    // True once the level is won or lost; later contacts cannot change that.
    bool outcomeDecided() const { return outcomeDecided_; }

private:
    void crashSound();
    void countCrash();
    int crashesUsed() const;
    bool outcomeDecided_ = false;
    float lastSpeed_ = 0;  // km/h after the previous frame's physics: the speed before a contact
};
