// The house-ad cards the stand-in networks draw: banners at their anchors, full-screen
// ads that take all input, the rewarded video's countdown.
#include "platform/Widgets.h"
#include "tests/ads/AdsFixture.h"

using ts::services::AdCards;

namespace {

// Skips destroyed objects, so a path whose widget was removed and made again finds the new one.
// Null when nothing matches; tests that use the result directly count on the object being there.
ts::SceneObject* live(const std::string& path) {
    for (auto* o : ts::allObjects())
        if (!o->destroyed() && o->path() == path) return o;
    return nullptr;
}
// False for a missing object as well as for one switched off, itself or through a parent.
bool shown(const std::string& path) {
    auto* o = live(path);
    return o && o->activeInHierarchy();
}
// A missing object or label reads as empty text, so comparing with a real string also checks that
// the widget exists.
std::string text(const std::string& path) {
    auto* o = live(path);
    auto* t = o ? o->get<ts::TextLabel>() : nullptr;
    return t ? t->text : "";
}
// True only if there is a button and it accepted the press.
bool press(const std::string& path) {
    auto* o = live(path);
    auto* b = o ? o->get<ts::Button>() : nullptr;
    return b && b->press();
}

}  // namespace

TEST_F(AdsFixture, BannerCardsShowAtTheirAnchorsOnlyWhenShownAndLoaded) {
    auto& m = manager();
    run(2.5);
    EXPECT_FALSE(shown("AdBanners/AdBanner"));  // fetched hidden
    m.ShowBannerAd(AdPosition::TopRight);
    m.ShowRectBannerAd(AdPosition::BottomRight);
    // The anchors run from 0 to 1 with y upwards: top right is (1, 1) and bottom right (1, 0). The
    // pivot must equal the anchor so that the card's own corner sits in that corner of the screen.
    struct Card {
        const char* path;
        ts::Vec2 anchor, size;
    } cards[] = {{"AdBanners/AdBanner", {1, 1}, AdCards::kBannerSize},
                 {"AdBanners/AdRect", {1, 0}, AdCards::kRectSize}};
    for (const Card& c : cards) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(shown(c.path));
        auto* r = live(c.path)->get<ts::UiRect>();
        EXPECT_EQ(r->anchorMin, c.anchor);
        EXPECT_EQ(r->pivot, c.anchor);
        EXPECT_EQ(r->size, c.size);
        EXPECT_EQ(text(std::string(c.path) + "/AdNetwork"), ts::services::PrimaryAdNetworkStandIn::kName);
        EXPECT_EQ(text(std::string(c.path) + "/AdBadge/AdBadgeText"), "Ad");
        EXPECT_FALSE(text(std::string(c.path) + "/AdHeadline").empty());
    }
    auto overlay = live("AdBanners")->get<ts::Overlay>();
    ASSERT_TRUE(overlay);
    // Banners must leave the rest of the screen usable, unlike the full-screen card.
    EXPECT_FALSE(overlay->modal);

    // Hidden, the rectangle goes (its fresh view fetches hidden); the banner stays.
    m.HideRectBannerAd();
    EXPECT_FALSE(shown("AdBanners/AdRect"));
    EXPECT_TRUE(shown("AdBanners/AdBanner"));

    // Across scene loads.
    std::string headline = text("AdBanners/AdBanner/AdHeadline");
    rt.registerScene(1, "other", [] { ts::createObject("Other"); });
    rt.loadSceneNow(1);
    frames(2);
    EXPECT_TRUE(shown("AdBanners/AdBanner"));
    EXPECT_EQ(text("AdBanners/AdBanner/AdHeadline"), headline);
}

TEST_F(AdsFixture, AFullScreenAdTakesAllInputUntilItsCloseControlIsPressed) {
    auto& m = manager();
    int taps = 0;
    // Stands for the game's own interface behind the ad.
    auto& other = ts::createObject("SceneButton");
    other.add<ts::UiRect>();
    other.add<ts::Button>().addListener([&taps] { ++taps; });
    run(2.5);
    m.ShowPrimaryInterstitialSecondaryAd();
    ASSERT_TRUE(shown("AdFullScreen/AdClose"));
    EXPECT_TRUE(live("AdFullScreen")->get<ts::Overlay>()->modal);
    EXPECT_EQ(text("AdFullScreen/AdCard/AdNetwork"), ts::services::PrimaryAdNetworkStandIn::kName);
    // The modal card makes the press fail, and the counter confirms that the listener did not run
    // either.
    EXPECT_FALSE(other.get<ts::Button>()->press());
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(press("AdFullScreen/AdClose"));
    // The screen is free as soon as the control is pressed; the widgets follow on the next frame,
    // hence the frame before the checks below.
    EXPECT_FALSE(screen().showing());
    frames(1);
    EXPECT_FALSE(shown("AdFullScreen"));
    EXPECT_TRUE(live("AdFullScreen")->hiddenInHierarchy()) << "a card put away is left out of the dump";
    EXPECT_TRUE(other.get<ts::Button>()->press());
    // Longer than the default latency of 0.5 s, so the closing event has been delivered, and
    // exactly once.
    run(0.6);
    EXPECT_EQ(logged("InterstitialAd Closed event received"), 1);
}

TEST_F(AdsFixture, ARewardedVideoCountsDownToItsCloseControlAndPaysAtItsEnd) {
    auto& m = manager();
    run(2.5);
    m.initMainMenuADs();
    run(2);
    ts::Prefs::setString("Reward", "cash");
    m.ShowSecondaryRewardedVideo();
    ASSERT_TRUE(screen().showing());
    EXPECT_FALSE(shown("AdFullScreen/AdClose"));
    EXPECT_TRUE(shown("AdFullScreen/AdCloseIn"));
    // The countdown starts at closeCountdown and the status line at the whole video length, 5 and
    // 15 by default.
    EXPECT_EQ(text("AdFullScreen/AdCloseIn/AdCloseInText"), "5");
    EXPECT_EQ(text("AdFullScreen/AdCard/AdStatus"), "Reward in 15 s");
    EXPECT_FALSE(press("AdFullScreen/AdClose"));  // not there yet: the tap meets nothing
    // The extra 0.05 s steps clear of the whole second: 5 - 3.05 leaves 1.95 s, shown rounded up
    // as 2.
    run(3.05);
    EXPECT_EQ(text("AdFullScreen/AdCloseIn/AdCloseInText"), "2");
    auto* bar = live("AdFullScreen/AdCard/AdTrack/AdProgress")->get<ts::UiRect>();
    EXPECT_NEAR(bar->anchorMax.x, 3.05 / 15, 0.01);  // its share of the track
    // Now 5.05 s in, just past the 5 s countdown, so the close control has taken its place.
    run(2);
    EXPECT_TRUE(shown("AdFullScreen/AdClose"));
    EXPECT_FALSE(shown("AdFullScreen/AdCloseIn"));
    // With the defaults this adds 15 - 5 + 0.5 + 0.1 = 10.6 s, to 15.65 s in all: past the video's
    // end at 15 s and the reward's delivery at 15.5 s.
    run(settings().videoLength - 5 + settings().latency + 0.1);
    EXPECT_FALSE(screen().showing());
    EXPECT_EQ(cash(), 250);
}

TEST_F(AdsFixture, ABannersNewViewsShowOnTheSameWidgets) {
    auto& m = manager();
    run(2.5);
    m.ShowRectBannerAd(AdPosition::BottomRight);
    frames(1);
    ASSERT_TRUE(shown("AdBanners/AdRect"));
    // The pointer shows whether the widget itself is reused, and the child count whether a new
    // view adds widgets beside the old ones.
    ts::SceneObject* headline = live("AdBanners/AdRect/AdHeadline");
    const size_t children = live("AdBanners/AdRect")->children().size();
    // Several rounds, so that widgets left behind by a view would add up. The wait after each hide
    // gives the next view time to load.
    for (int i = 0; i < 3; ++i) {
        m.HideRectBannerAd();
        run(2.5);
        m.ShowRectBannerAd(AdPosition::BottomRight);
        run(2.5);
        ASSERT_TRUE(shown("AdBanners/AdRect"));
        EXPECT_EQ(live("AdBanners/AdRect/AdHeadline"), headline);
        EXPECT_EQ(live("AdBanners/AdRect")->children().size(), children);
        EXPECT_EQ(text("AdBanners/AdRect/AdHeadline"), "Tight Spot");
        EXPECT_EQ(text("AdBanners/AdRect/AdNetwork"), ts::services::PrimaryAdNetworkStandIn::kName);
    }
    // A widget removed from outside is made again with the next view.
    ts::destroy(*headline);
    m.HideRectBannerAd();
    run(2.5);
    m.ShowRectBannerAd(AdPosition::BottomRight);
    run(2.5);
    EXPECT_EQ(text("AdBanners/AdRect/AdHeadline"), "Tight Spot");
    EXPECT_EQ(live("AdBanners/AdRect")->children().size(), children);
}

// One card for every show: each show gives it its house ad and the parts of its kind, and
// a part its kind does not use is switched off and left out of the dump.
TEST_F(AdsFixture, EveryFullScreenShowUsesTheSameCardWithThePartsOfItsKind) {
    auto& m = manager();
    run(2.5);
    m.initMainMenuADs();
    run(2);
    // The card exists, switched off, before the first show, so the object count below already
    // includes it.
    ts::SceneObject* root = live("AdFullScreen");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_TRUE(root->hiddenInHierarchy()) << "never shown: not in the dump";
    const size_t objects = ts::allObjects().size();
    // Needs the object to exist, so together with shown() being false it proves that the part was
    // switched off and not removed.
    auto left = [](const char* path) { return live(path)->hiddenInHierarchy(); };
    // The second round puts a rewarded video after an interstitial, so the parts the interstitial
    // switched off have to come back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ts::Prefs::setString("Reward", "cash");
        m.ShowSecondaryRewardedVideo();
        ASSERT_TRUE(shown("AdFullScreen"));
        EXPECT_EQ(live("AdFullScreen"), root);
        EXPECT_FALSE(root->hiddenInHierarchy());
        EXPECT_TRUE(shown("AdFullScreen/AdCard/AdTrack"));
        EXPECT_TRUE(shown("AdFullScreen/AdCloseIn"));
        EXPECT_FALSE(shown("AdFullScreen/AdClose"));
        EXPECT_EQ(text("AdFullScreen/AdCard/AdStatus"), "Reward in 15 s");
        // In the second round this also shows that the bar was reset after the first video ran to
        // its end.
        EXPECT_NEAR(live("AdFullScreen/AdCard/AdTrack/AdProgress")->get<ts::UiRect>()->anchorMax.x, 0, 1e-6);
        // With the defaults 15.6 s, enough for the video to end by itself and its reports to
        // arrive.
        run(settings().videoLength + settings().latency + 0.1);
        ASSERT_FALSE(screen().showing());
        EXPECT_FALSE(shown("AdFullScreen"));

        run(2);
        m.ShowPrimaryInterstitialSecondaryAd();
        ASSERT_TRUE(shown("AdFullScreen"));
        EXPECT_EQ(live("AdFullScreen"), root);
        EXPECT_TRUE(shown("AdFullScreen/AdClose"));
        EXPECT_FALSE(shown("AdFullScreen/AdCard/AdTrack"));
        EXPECT_TRUE(left("AdFullScreen/AdCard/AdTrack"));
        EXPECT_FALSE(shown("AdFullScreen/AdCloseIn"));
        EXPECT_TRUE(left("AdFullScreen/AdCloseIn"));
        EXPECT_EQ(text("AdFullScreen/AdCard/AdStatus"), "Advertisement");
        EXPECT_EQ(text("AdFullScreen/AdCard/AdNetwork"), ts::services::PrimaryAdNetworkStandIn::kName);
        EXPECT_TRUE(press("AdFullScreen/AdClose"));
        frames(1);
        EXPECT_FALSE(shown("AdFullScreen"));
        run(2);
    }
    // Compared after two shows of each kind, so a widget made or lost by a show would change the
    // count.
    EXPECT_EQ(ts::allObjects().size(), objects) << "no show made or left objects";
}
