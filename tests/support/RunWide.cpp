#include "tests/support/RunWide.h"

#include <stdexcept>
#include <string>

#include "ads/AllAdsSettings.h"
#include "content/CourseBuilder.h"
#include "content/GameConfig.h"
#include "content/KeyBindings.h"
#include "content/Scenes.h"
#include "engine/core/Runtime.h"
#include "frontend/MenuManager.h"
#include "frontend/StoreManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "platform/Pointer.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "services/AndroidBridge.h"
#include "tests/support/FreshRun.h"

namespace ts::test {

void resetRunWide() {
    if (Runtime::exists()) throw std::logic_error("resetRunWide() with a runtime alive");

    // The game's run-wide fields, as a new process has them.
    LevelSelection::Level_No = 0;
    GameManagerGlobal::Instance().carContrlSelected = 0;
    GameManager::Counter = 0;
    GameManager::continueVideoSecondary = false;
    MenuManager::IsSound = true;
    // Published in wake and cleared in destroy; with no runtime there is nothing to point at.
    GameManager::instance = nullptr;
    MenuManager::instance = nullptr;
    StoreManager::instance = nullptr;
    AllAdsSettings::Instance = nullptr;
    AllAdsSettings::isSplashShowOnce = false;
    AllAdsSettings::mainMenuAdsInitOnce = false;
    AllAdsSettings::gamePlayAdsInitOnce = false;
    AllAdsSettings::clearRecords();

    // Where the game's content comes from, and the courses it was told to build; what
    // was read is read again.
    content::setCourseDirectory({});  // the data folder's courses
    content::setCourseFilter(-1);
    content::setGameConfigPath({});
    content::forgetKeyWarnings();

    // The engine's input, services and settings.
    OnScreenControls::scheme = ControlScheme::SteeringWheel;
    OnScreenControls::replayed = false;
    OnScreenControls::resetInput();
    OnScreenControls::steerSensitivity = 100;
    OnScreenControls::tiltNeutral = 0;
    Pointer::reset();
    Touches::current().clear();
    services::AndroidBridgeStandIn::reset();
    services::AndroidBridgeStandIn::setShareSink(nullptr);
    RenderSettings::reset();

    // The log: on, echoing warnings and errors as a new process does, nothing captured.
    resetLog();
}

}  // namespace ts::test
