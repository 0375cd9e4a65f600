#pragma once
// The boot sequence: background, consent panel until accepted once, loading screen,
// then the main menu.
#include "platform/Component.h"

class privacyPolicy : public ts::Component {
public:
    ts::SceneObject* BG = nullptr;
    ts::SceneObject* PrivacyPanel = nullptr;
    ts::SceneObject* loadingPanel = nullptr;

    static constexpr double kSplashSeconds = 6;
    static constexpr double kLoadingSeconds = 6;

    void start() override;

    void LoadingMenu();
    void OnAgreeButton();
    void OnCloseButton();
    void movetonextscene();

private:
    ts::Routine StartLoad();
};
