// The boot scene: background, consent panel and loading screen, run by privacyPolicy.
// It also carries the ads manager, which stays for the rest of the run.
#include "ads/AllAdsSettings.h"
#include "content/GameConfig.h"
#include "content/MenuSceneUi.h"
#include "content/Scenes.h"
#include "frontend/privacyPolicy.h"
#include "platform/Rendering.h"

namespace ts::content {

void buildBootScene() {
    using namespace ui;
    // A malformed configuration stops the game here, before anything is shown.
    const GameConfig& cfg = gameConfig();
    configureAds(createObject("AllAdsSettings").add<AllAdsSettings>(), cfg);

    auto& cam = createObject("Main Camera");
    cam.add<Camera>();

    auto& canvas = createObject("Canvas");
    fill(canvas);

    auto& bg = panel(&canvas, "BG", true, {0.16f, 0.22f, 0.34f, 1}, "white");
    label(bg, "Title", kCentre, {0, 80}, {1200, 200}, "TIGHT SPOT", 120);

    auto& privacy = panel(&canvas, "PrivacyPanel", false, {0.05f, 0.07f, 0.12f, 0.95f});
    label(privacy, "Heading", kTop, {0, -140}, {1400, 120}, "Privacy Policy", 72);
    label(privacy, "Body", kCentre, {0, 60}, {1400, 360},
          "This game stores your progress on this device and shows advertisements. "
          "Please accept the privacy policy to continue.",
          40);

    auto& loading = panel(&canvas, "loadingPanel", false, {0.02f, 0.02f, 0.04f, 1}, "white");
    label(loading, "Text", kCentre, {0, 0}, {800, 120}, "Loading...", 64);

    auto& boot = createObject("privacyPolicy");
    auto& pp = boot.add<privacyPolicy>();
    pp.BG = &bg;
    pp.PrivacyPanel = &privacy;
    pp.loadingPanel = &loading;
    button(privacy, "OnAgreeButton", kBottom, {180, 140}, {320, 110}, "Accept", [&pp] { pp.OnAgreeButton(); });
    button(privacy, "OnCloseButton", kBottom, {-180, 140}, {320, 110}, "Close", [&pp] { pp.OnCloseButton(); });
}

}  // namespace ts::content
