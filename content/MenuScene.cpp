// The main menu scene.
#include "ads/AllAdsSettings.h"
#include "content/MenuSceneUi.h"
#include "content/Scenes.h"
#include "platform/Rendering.h"

namespace ts::content {

void buildMenuScene() {
    using namespace ui;
    // A copy of the ads manager: it removes itself when the boot scene's one is live.
    createObject("AllAdsSettings").add<AllAdsSettings>();

    auto& cam = createObject("Main Camera");
    cam.add<Camera>();

    auto& canvas = createObject("Canvas");
    fill(canvas);
    auto& menu = panel(&canvas, "MenuPanel", true, {0.1f, 0.12f, 0.2f, 1});
    label(menu, "Title", kTop, {0, -120}, {1200, 160}, "TIGHT SPOT", 100);
}

}  // namespace ts::content
