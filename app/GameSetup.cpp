#include "app/GameSetup.h"

#include <cstdlib>

#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Operations.h"

#if __has_include("gameplay/GameplayOperations.h")
#include "gameplay/GameplayOperations.h"
#define TS_HAVE_GAMEPLAY_OPS 1
#endif
#if __has_include("gameplay/LevelSelection.h")
#include "gameplay/LevelSelection.h"
#define TS_HAVE_LEVEL_SELECTION 1
#endif
#if __has_include("gameplay/GameManager.h")
#include "gameplay/GameManager.h"
#define TS_HAVE_GAME_MANAGER 1
#endif
#if __has_include("gameplay/GameManagerGlobal.h")
#include "gameplay/GameManagerGlobal.h"
#define TS_HAVE_GAME_GLOBAL 1
#endif
#if __has_include("ads/AllAdsSettings.h")
#include "ads/AllAdsSettings.h"
#define TS_HAVE_ADS 1
#endif
#if __has_include("frontend/MenuManager.h")
#include "frontend/MenuManager.h"
#define TS_HAVE_MENU 1
#endif
#if __has_include("frontend/FrontendOperations.h")
#include "frontend/FrontendOperations.h"
#define TS_HAVE_FRONTEND_OPS 1
#endif
#if __has_include("props/PropsOperations.h")
#include "props/PropsOperations.h"
#define TS_HAVE_PROPS_OPS 1
#endif

#ifdef HAVE_TS_PHYSICS
#include "engine/physics/PhysicsWorld.h"
#endif
#ifdef HAVE_TS_TWEEN
#include "tween/TweenSystem.h"
#endif

namespace ts::game {

struct Session::Systems {
#ifdef HAVE_TS_PHYSICS
    std::unique_ptr<PhysicsWorld> physics;
#endif
};

Session::Session(const Setup& setup) {
    std::filesystem::path file;
    if (!setup.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(setup.dataDir, ec);
        folderLock_ = std::make_unique<DataFolderLock>(setup.dataDir);
        file = setup.dataDir / "prefs.sqlite";
    }
    rt_ = std::make_unique<Runtime>(setup.device);
    rt_->setPrefs(std::make_unique<PreferenceStore>(file));
    systems_ = std::make_unique<Systems>();
#ifdef HAVE_TS_PHYSICS
    if (setup.physics) systems_->physics = PhysicsWorld::install(*rt_);
#endif
#ifdef HAVE_TS_TWEEN
    TweenSystem::install(*rt_);
#endif
    content::registerScenes();
    content::registerPictures();
    addGameDumpSections();
    static bool registered = false;
    if (!registered) {
        registered = true;
#ifdef TS_HAVE_GAMEPLAY_OPS
        registerGameplayOperations();
#endif
#ifdef TS_HAVE_FRONTEND_OPS
        registerFrontendOperations();
#endif
#ifdef TS_HAVE_PROPS_OPS
        registerPropsOperations();
#endif
    }
}

Session::~Session() {
    // Objects go first: their colliders leave the physics world before it ends.
    rt_.reset();
    systems_.reset();
}

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tightspot";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tightspot";
    return std::filesystem::current_path() / "tightspot-data";
}

#ifdef TS_HAVE_LEVEL_SELECTION
void setLevelNo(int level) { LevelSelection::Level_No = level; }
int levelNo() { return LevelSelection::Level_No; }
#else
static int g_level = 0;
void setLevelNo(int level) { g_level = level; }
int levelNo() { return g_level; }
#endif

Json globalsJson() {
    Json g;
    g["LevelSelection.Level_No"] = levelNo();
#ifdef TS_HAVE_GAME_GLOBAL
    g["GameManagerGlobal.carContrlSelected"] = GameManagerGlobal::Instance().carContrlSelected;
#endif
#ifdef TS_HAVE_GAME_MANAGER
    g["GameManager.Counter"] = GameManager::Counter;
    g["GameManager.continueVideoSecondary"] = GameManager::continueVideoSecondary;
#endif
#ifdef TS_HAVE_MENU
    g["MenuManager.IsSound"] = MenuManager::IsSound;
#endif
    return g;
}

Json analyticsJson() {
    Json a = Json::array();
#ifdef TS_HAVE_ADS
    for (auto& e : AllAdsSettings::analyticsEvents()) a.push_back(e);
#endif
    return a;
}

Json adsJson() {
    Json a = Json::array();
#ifdef TS_HAVE_ADS
    for (auto& e : AllAdsSettings::adCalls()) a.push_back(e);
#endif
    return a;
}

}  // namespace ts::game
