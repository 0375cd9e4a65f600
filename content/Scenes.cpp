#include "content/Scenes.h"

#include "engine/core/Runtime.h"

namespace ts::content {

void registerScenes() {
    auto& rt = Runtime::current();
    rt.registerScene(kBootScene, "Boot", buildBootScene);
    rt.registerScene(kMenuScene, "MainMenu", buildMenuScene);
    rt.registerScene(kDrivingScene, "Gameplay", buildDrivingScene);
}

}  // namespace ts::content
