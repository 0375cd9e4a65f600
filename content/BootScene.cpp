// The boot scene: background, consent panel and loading screen, run by privacyPolicy.
// It also carries the ads manager, which stays for the rest of the run.
#include "ads/AllAdsSettings.h"
#include "content/GameConfig.h"
#include "content/ui/Widgets.h"
#include "content/Scenes.h"
#include "content/StorePictures.h"
#include "frontend/privacyPolicy.h"
#include "platform/Rendering.h"

namespace ts::content {

void buildBootScene() {
    using namespace ui;
    // A malformed configuration stops the game here, before anything is shown.
    const GameConfig& cfg = gameConfig();
    configureAds(createObject("AllAdsSettings").add<AllAdsSettings>(), cfg);
    registerStorePictures();

    auto& cam = createObject("Main Camera");
    // The backdrop's own colour: the first frame of the window shows it alone while the
    // renderer gets ready.
    auto& view = cam.add<Camera>();
    view.clear = Camera::Clear::Colour;
    view.clearColour = {0.065f, 0.115f, 0.225f, 1};

    auto& canvas = createObject("Canvas");
    fill(canvas);

    auto& bg = panel(canvas, "BG", true, theme::kWhite, "menu_bg");
    label(bg, "Title", kCentre, {0, 90}, {1400, 200}, "TIGHT SPOT", 150, theme::kGold);
    label(bg, "Tagline", kCentre, {0, -40}, {1200, 70}, "Park it. Perfectly.", 48, theme::kSoftText);

    // The consent: a card over the backdrop, its text broken into lines that fit.
    auto& privacy = panel(canvas, "PrivacyPanel", false, theme::kWhite, "menu_bg");
    card(privacy, "Card", kCentre, {0, 0}, {1240, 720});
    label(privacy, "Heading", kCentre, {0, 250}, {1100, 110}, "Privacy Policy", theme::kTitleFont, theme::kGold);
    const std::string body =
        "This game stores your progress on this device and shows advertisements. "
        "Please accept the privacy policy to continue.";
    label(privacy, "Body", kCentre, {0, 50}, {1080, 260}, wrapped(body, theme::kBodyFont, 1040), theme::kBodyFont);

    auto& loading = panel(canvas, "loadingPanel", false, theme::kWhite, "menu_bg");
    loadingContent(loading, float(privacyPolicy::kLoadingSeconds));

    auto& boot = createObject("privacyPolicy");
    auto& pp = boot.add<privacyPolicy>();
    pp.BG = &bg;
    pp.PrivacyPanel = &privacy;
    pp.loadingPanel = &loading;
    button(privacy, "OnAgreeButton", kCentre, {210, -220}, {360, 120}, "Accept", [&pp] { pp.OnAgreeButton(); },
           theme::raised(theme::kGreen)).object().add<FirstFocus>();
    button(privacy, "OnCloseButton", kCentre, {-210, -220}, {360, 120}, "Close", [&pp] { pp.OnCloseButton(); },
           theme::raised(theme::kSlate));
}

}  // namespace ts::content
