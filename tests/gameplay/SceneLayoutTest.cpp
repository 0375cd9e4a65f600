// Where the driving scene's widgets sit on the 1920x1080 canvas.
#include "GameFixture.h"
#include "content/Scenes.h"
#include "engine/render/UiLayout.h"
#include "platform/Widgets.h"

using namespace ts;

// Measures each object that has a UiRect against a default canvas and gathers the buttons on the
// way, so that pairs can be compared once all rectangles are known.
TEST_F(GameFixture, DrivingSceneWidgetsLieOnTheCanvasAndButtonsDoNotOverlap) {
    rt.registerScene(content::kDrivingScene, "Gameplay", content::buildDrivingScene);
    rt.loadSceneNow(content::kDrivingScene);
    ui::Canvas canvas;
    std::vector<std::pair<SceneObject*, ui::Rect>> buttons;
    int widgets = 0;
    for (SceneObject* o : rt.objects()) {
        if (!o->get<UiRect>()) continue;
        ++widgets;
        ui::Rect r = ui::rectOf(*o, canvas);
        EXPECT_GE(r.x, 0) << o->path();
        EXPECT_GE(r.y, 0) << o->path();
        // The 0.01 absorbs float rounding when a widget ends flush with the canvas edge.
        EXPECT_LE(r.x + r.w, canvas.width + 0.01f) << o->path();
        EXPECT_LE(r.y + r.h, canvas.height + 0.01f) << o->path();
        EXPECT_GT(r.w * r.h, 0) << o->path();
        if (o->get<Button>()) buttons.emplace_back(o, r);
    }
    // With no widgets the loop would check nothing and the test would pass.
    EXPECT_GT(widgets, 0);
    auto overlap = [](const ui::Rect& a, const ui::Rect& b) {
        // Strict comparisons let buttons share an edge: spans 0-100 and 100-200 do not overlap, as
        // 100 < 100 is false.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    // Buttons of one panel that can show together must not cover each other.
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            // Only the direct parent counts, so buttons nested under different parents are not
            // compared.
            if (buttons[i].first->parent() != buttons[j].first->parent()) continue;
            EXPECT_FALSE(overlap(buttons[i].second, buttons[j].second))
                << buttons[i].first->path() << " and " << buttons[j].first->path();
        }
}
