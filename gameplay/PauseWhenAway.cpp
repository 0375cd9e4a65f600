#include "gameplay/PauseWhenAway.h"

#include "gameplay/GameManager.h"
#include "platform/Engine.h"

namespace {
bool shows(const ts::SceneObject* panel) { return panel && panel->activeInHierarchy(); }
}  // namespace

void PauseWhenAway::update() {
    bool focused = ts::Application::focused();
    if (wasFocused_ && !focused && manager && shows(manager->GamePlayPanel)) {
        // Settings open over the in-play panel; they, and the end panels, stay as they are.
        bool other = shows(manager->SettingsPanel) || shows(manager->PausePanel) ||
                     shows(manager->levelCompletePanel) || shows(manager->levelFailedPanel);
        if (!other) manager->showPause();
    }
    wasFocused_ = focused;
}
