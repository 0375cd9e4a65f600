#pragma once
// What the stand-in ad networks put on the screen, drawn by the game itself as house-ad
// cards (a vehicle of the store or a level, marked with the network's name and "Ad"):
//   - banners at their anchors, 640x100 canvas units for the standard banner and 600x500
//     for the medium rectangle, above the game's interface ("AdBanners");
//   - the full-screen interstitial or rewarded video over everything, banners included,
//     on an opaque backdrop, taking all input while it shows ("AdFullScreen", a modal
//     overlay); its card fills the screen but for a margin at any screen shape, and its
//     close control "AdClose" sits in the screen's top-right corner on the card;
//     a rewarded video counts down to its close control and shows its progress.
// The objects survive scene loads. They are made once, when the cards are, and put away
// between shows: a show fills them with its house ad and switches them on, so the frame
// of a won or lost panel, which asks for both, makes no objects. A card put away, or one
// never shown, is left out of the dump as if it were not there. sync() brings them in
// line with the networks' state once a frame; it changes objects only when that state
// changed, and allocates nothing on a frame where nothing did.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "services/AdScreen.h"
#include "services/PrimaryAdNetworkStandIn.h"

namespace ts {
class SceneObject;
class Image;
class TextLabel;
class UiRect;
}  // namespace ts

namespace ts::services {

// One house ad: what a card says and shows.
struct HouseAd {
    std::string headline;  // "The Roadster"
    std::string line;      // "In the garage for 2,500 cash"
    std::string picture;   // an interface picture ("ad_car")
    Color accent{0.2f, 0.5f, 0.9f, 1};
};

class AdCards {
public:
    static constexpr Vec2 kBannerSize{640, 100}, kRectSize{600, 500};

    AdCards(AdScreen& screen, PrimaryAdNetworkStandIn& primary, std::vector<HouseAd> ads);
    void sync(double now);
    // An object of ours went (the run is ending, or a test removed it).
    void forget(const SceneObject& obj);

private:
    struct Banner {
        SceneObject* root = nullptr;
        UiRect* rect = nullptr;
        const void* view = nullptr;  // the view it shows, to notice a new one
        // Its widgets, given each new view's house ad.
        Image* picture = nullptr;
        TextLabel* headline = nullptr;
        TextLabel* line = nullptr;
        Image* action = nullptr;  // the medium rectangle's button
    };
    struct FullScreen {
        SceneObject* root = nullptr;
        SceneObject* close = nullptr;
        SceneObject* closeIn = nullptr;  // null while the card shown has no countdown
        TextLabel* closeInText = nullptr;
        UiRect* progressRect = nullptr;  // null while the card shown is no rewarded video
        TextLabel* status = nullptr;
        int shownSeconds = -1;  // the countdowns on screen, in whole seconds
        bool showing = false;
        // Every widget, whether the card shown uses it or not.
        SceneObject* glow = nullptr;
        Image* glowImage = nullptr;
        Image* picture = nullptr;
        TextLabel* headline = nullptr;
        TextLabel* line = nullptr;
        TextLabel* network = nullptr;
        SceneObject* track = nullptr;
        UiRect* progress = nullptr;
        SceneObject* countdown = nullptr;
        TextLabel* countdownText = nullptr;
    };
    void syncBanners();
    void syncFullScreen(double now);
    void buildBanner(Banner& b, bool rect, const std::string& network);
    void fillBanner(Banner& b);
    void buildFullScreen();
    void fillFullScreen(const AdScreen::Card& card, double now);
    void putAwayFullScreen();
    void tickFullScreen(double now);
    const HouseAd& nextAd();
    SceneObject& bannerRoot();

    AdScreen& screen_;
    PrimaryAdNetworkStandIn& primary_;
    std::vector<HouseAd> ads_;
    size_t nextAd_ = 0;
    unsigned bannerVersion_ = ~0u, screenVersion_ = ~0u;
    double lastNow_ = 0;
    SceneObject* banners_ = nullptr;
    Banner banner_, rect_;
    FullScreen full_;
};

}  // namespace ts::services
