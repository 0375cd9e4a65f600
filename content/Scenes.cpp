/*
 * Ties the boot, menu and driving builders to their build indices on the current runtime, and
 * keeps one process-wide course filter that starts at -1.
 */
#include "content/Scenes.h"

#include "engine/core/Runtime.h"

namespace ts::content {

namespace {
int g_courseFilter = -1;
}

void setCourseFilter(int level) { g_courseFilter = level; }
int courseFilter() { return g_courseFilter; }

void registerScenes() {
    auto& rt = Runtime::current();
    rt.registerScene(kBootScene, "Boot", buildBootScene);
    rt.registerScene(kMenuScene, "MainMenu", buildMenuScene);
    rt.registerScene(kDrivingScene, "Gameplay", buildDrivingScene);
}

}  // namespace ts::content
