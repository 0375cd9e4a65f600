/*
 * Once the splash delay ends, the stored consent picks the path: 1 goes on to loading, anything
 * else shows the consent panel and waits for a button. Both buttons run StartLoad(), which loads
 * scene 1 after its own wait, but only agreeing stores the consent.
 */
#include "frontend/privacyPolicy.h"

#include "frontend/SetActive.h"
#include "gameplay/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

// With consent stored, the two waits add up: 6 s here and 6 s in StartLoad().
void privacyPolicy::start() { invoke(&privacyPolicy::LoadingMenu, kSplashSeconds); }

void privacyPolicy::LoadingMenu() {
    if (ts::Prefs::getInt(prefkeys::kPrivacy) == 1) {
        setActive(PrivacyPanel, false);
        setActive(loadingPanel, true);
        ts::Prefs::setInt(prefkeys::kRectSet, 1);
        startRoutine(StartLoad());
    } else {
        setActive(BG, false);
        setActive(loadingPanel, false);
        setActive(PrivacyPanel, true);
    }
}

void privacyPolicy::OnAgreeButton() {
    startRoutine(StartLoad());
    if (ts::Prefs::getInt(prefkeys::kPrivacy) == 0) ts::Prefs::setInt(prefkeys::kPrivacy, 1);
}

void privacyPolicy::OnCloseButton() { startRoutine(StartLoad()); }

ts::Routine privacyPolicy::StartLoad() {
    setActive(BG, false);
    setActive(loadingPanel, true);
    ts::Prefs::setInt(prefkeys::kRectSet, 1);
    co_await ts::WaitSeconds{kLoadingSeconds};
    movetonextscene();
}

void privacyPolicy::movetonextscene() { ts::Scenes::load(1); }
