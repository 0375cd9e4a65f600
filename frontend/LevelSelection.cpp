/*
 * Fills the level list from stored progress and best runs, and starts a level when its button is
 * pressed. Button positions count from 0 while level numbers count from 1, so the code converts
 * between them throughout. Loading and going back are left to the MenuManager found as a sibling;
 * without one, those steps are skipped.
 */
#include "gameplay/LevelSelection.h"

#include "ads/AllAdsSettings.h"
#include "frontend/MenuManager.h"
#include "frontend/RotateSample.h"
#include "gameplay/LevelRun.h"
#include "gameplay/PrefKeys.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Widgets.h"

namespace {
// Expects the label on the button's first child; null when the button, the child or the label is
// missing.
ts::TextLabel* labelOf(ts::SceneObject* button) {
    if (!button) return nullptr;
    ts::SceneObject* first = button->child(0);
    return first ? first->get<ts::TextLabel>() : nullptr;
}
}  // namespace

// Progress already stored is kept; only a missing key is set to 0.
void LevelSelection::wake() {
    if (!ts::Prefs::hasKey(prefkeys::kLevel)) ts::Prefs::setInt(prefkeys::kLevel, 0);
}

void LevelSelection::start() {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i]) continue;
        if (auto* b = levels[i]->get<ts::Button>()) {
            // A fresh copy for each button, captured by value: the button at position 0 passes 1,
            // the next passes 2.
            int level = int(i) + 1;
            b->addListener([this, level] { onClickLevel(level); });
        }
    }
    LevelStatus();
    showBests();
}

void LevelSelection::showBests() {
    for (size_t i = 0; i < bests.size(); ++i) {
        ts::SceneObject* b = bests[i];
        if (!b) continue;
        const auto best = bests::read(int(i) + 1);
        // An entry without a recorded run is hidden whole, so its stars and time need no clearing.
        b->setActive(best.has_value());
        if (!best) continue;
        // With 2 stars, Star0 and Star1 get the lit picture and Star2 the unlit one.
        for (int n = 0; n < 3; ++n)
            if (ts::SceneObject* s = b->findChild("Star" + std::to_string(n)))
                if (auto* img = s->get<ts::Image>()) img->picture = n < best->stars ? starOn : starOff;
        // A time of 0 leaves the label blank.
        if (ts::SceneObject* t = b->findChild("Time"))
            if (auto* label = t->get<ts::TextLabel>()) label->text = best->timeMs ? formatRunTime(best->timeMs / 1000.0) : "";
    }
}

// Position 0 is never touched, so the first level stays as the scene sets it. With 5 buttons and a
// stored 2, positions 1 and 2 open with the texts "2" and "3", and position 2 gets the wobble and
// the unlocked picture. Buttons are only opened here, never locked again.
void LevelSelection::LevelStatus() {
    int reached = ts::Prefs::getInt(prefkeys::kLevel);
    ts::Log::info("level value" + std::to_string(reached));
    for (size_t i = 1; i < levels.size(); ++i)
        if (auto* l = labelOf(levels[i])) l->text.clear();
    ts::Log::info("value updating" + std::to_string(reached));
    // A stored value at or past the last button opens every button and marks none.
    for (int a = 1; a <= reached && a < int(levels.size()); ++a) {
        ts::Log::info("Int Value in Level Selection" + std::to_string(a));
        ts::Log::info("Level progress " + std::to_string(a) + " of " + std::to_string(reached));
        ts::SceneObject* entry = levels[size_t(a)];
        if (!entry) continue;
        if (auto* b = entry->get<ts::Button>()) b->interactable = true;
        if (auto* l = labelOf(entry)) l->text = std::to_string(a + 1);
        if (a == reached) {
            if (auto* wobble = entry->get<RotateSample>()) wobble->setEnabled(true);
            if (auto* img = entry->get<ts::Image>()) img->picture = spriteUnlockedLevel;
        }
    }
}

void LevelSelection::onClickLevel(int Levels) {
    ts::Log::info("abc" + std::to_string(Levels));
    if (auto* ads = AllAdsSettings::Instance) {
        ads->ShowPrimaryInterstitialSecondaryAd();
        ads->ShowRectBannerAd(AdPosition::BottomRight);
    }
    if (auto* menu = sibling<MenuManager>()) menu->LoadGamePlay();
    // LoadGamePlay only schedules the load, so the level is still set before loading begins.
    Level_No = Levels;
}

void LevelSelection::onClickBack() {
    if (auto* menu = sibling<MenuManager>()) menu->ShowMenu();
}

void LevelSelection::OnClickNext() {
    if (auto* menu = sibling<MenuManager>()) menu->LoadGamePlay();
}
