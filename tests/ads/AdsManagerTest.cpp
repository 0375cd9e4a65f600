// The ads manager on the stand-in networks: device tiers, build kinds, start-up,
// banners, interstitials, rewarded videos, the second network and analytics.
#include <thread>

#include "tests/ads/AdsFixture.h"

using ts::services::AdScreen;
using ts::services::PrimaryAdNetworkStandIn;

namespace {

// Everything the primary network fetches at start-up has arrived by then.
constexpr double kStartedUp = 2.5;

std::string unitOf(const std::shared_ptr<ts::InterstitialAd>& ad) {
    auto info = PrimaryAdNetworkStandIn::info(ad.get());
    return info ? info->unit : "";
}

}  // namespace

// The memory sizes sit on both sides of each limit. The primary network needs more than 1000 MB
// (1000 fails, 1001 passes) and rewarded ads more than 2000. The texture limit drops at the round
// figure itself: 3 at 1199 but 2 at 1200, then 1 from 2500. Changing a comparison from > to >= in
// the manager breaks exactly one of these rows.
TEST_F(AdsFixture, DeviceTiersSetQualityAndDecideWhichAdsExist) {
    struct Case {
        int mb;
        int textureLimit;
        bool primary, rewarded;
    } cases[] = {{1000, 3, false, false}, {1001, 3, true, false}, {1199, 3, true, false}, {1200, 2, true, false},
                 {2000, 2, true, false},  {2001, 2, true, true},  {2499, 2, true, true},  {2500, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mb) + " MB");
        rt.device.memoryMB = c.mb;
        // The flag is static and outlives each round's manager. Left true, it would let the later
        // check that initMainMenuADs sets it pass on the previous round's value.
        AllAdsSettings::mainMenuAdsInitOnce = false;
        wire({});
        // The texture limit is global too. Without the reset a manager that set nothing could pass
        // on the limit left by the row before, as neighbouring rows often expect the same number.
        ts::RenderSettings::reset();
        auto& m = manager();
        run(kStartedUp);
        EXPECT_EQ(ts::RenderSettings::textureLimit, c.textureLimit);
        EXPECT_EQ(ts::RenderSettings::pixelLightCount, 0);
        EXPECT_EQ(standIns->primary().state() != PrimaryAdNetworkStandIn::State::NotStarted, c.primary);
        // The three ads are judged together: a row with primary true needs all of them, while a
        // row with false is met as soon as one is missing.
        EXPECT_EQ(m.bannerView != nullptr && m.bannerViewRect != nullptr && m.interstitial != nullptr, c.primary);
        m.initMainMenuADs();
        // Expected in every row, even at 1000 MB where no ad is made: the flag records that the
        // call went through, not that it created anything.
        EXPECT_TRUE(AllAdsSettings::mainMenuAdsInitOnce);
        EXPECT_EQ(m.rewardedAd != nullptr, c.rewarded);
        EXPECT_EQ(standIns->secondary().started(), c.rewarded);
        // A second manager removes itself while the first lives, so this one has to be gone before
        // the next round makes its own.
        ts::destroy(m.object());
        frames(1);
    }
}

// One pass per build kind. The development pass expects every configured id to be replaced by a
// test id, and the release pass expects the fixture's ids untouched and a log that stays empty
// from waking to the end.
TEST_F(AdsFixture, DevelopmentBuildsLogAndUseTestAdsReleaseBuildsAreSilent) {
    struct Case {
        bool dev;
        const char* banner;
        const char* rect;
        const char* interstitial;
    } cases[] = {{true, ts::kTestBannerAdUnitId, ts::kTestBannerAdUnitId, ts::kTestInterstitialAdUnitId},
                 {false, "banner-unit", "rect-unit", "inter-0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dev ? "development" : "release");
        rt.device.developmentBuild = c.dev;
        AllAdsSettings::mainMenuAdsInitOnce = false;
        wire({});
        // Both steps are needed to start from an empty log: the fixture's vector holds lines
        // already collected, and take() discards those still waiting in the capture. Lines left
        // from the development pass would fail the release pass's check for silence.
        log.clear();
        ts::LogCapture::take();
        auto& m = manager();
        EXPECT_EQ(m.isShowLogs, c.dev);
        EXPECT_EQ(m.isTestAds, c.dev);
        EXPECT_EQ(ts::Log::enabled(), c.dev);
        EXPECT_TRUE(ts::Device::screenNeverSleep());
        EXPECT_EQ(m.BannerAdUnitId, c.banner);
        EXPECT_EQ(m.RectBannerAdUnitId, c.rect);
        // The test id replaces each entry and the list keeps its length, so a development build
        // holds the same id twice while a release build keeps inter-0 and inter-1.
        EXPECT_EQ(m.interstitialAdUnitId, (std::vector<std::string>{c.interstitial, c.dev ? c.interstitial : "inter-1"}));
        EXPECT_EQ(m.rewardedAdUnitId, c.dev ? ts::kTestRewardedAdUnitId : "rewarded-unit");
        run(kStartedUp);
        m.initMainMenuADs();
        run(1);
        ASSERT_TRUE(m.interstitial);
        EXPECT_EQ(unitOf(m.interstitial), c.interstitial);
        EXPECT_EQ(standIns->secondary().testMode(), c.dev);
        // The whole log, the game's other lines too, is off in a release build.
        ts::Log::info("a line of the game");
        EXPECT_EQ(lines().empty(), !c.dev);
        // What the player must learn about outside input still reaches standard error.
        testing::internal::CaptureStderr();
        ts::Log::inputWarning("preference store x is damaged");
        // With logs on, standard error stays empty because the fixture's echo level keeps captured
        // lines off the terminal. With logs off, the warning goes there directly, with its level
        // in front.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.dev ? "" : "[warning] preference store x is damaged\n");
        ts::destroy(m.object());
        frames(1);
    }
}

// run() rounds to whole frames of 1/60 s: 0.09 s is 5 frames (5.4 rounded) and 0.05 s is 3. The
// network must therefore still be untouched after 5 frames and be starting after 8, about 0.13 s
// in.
TEST_F(AdsFixture, StartUpFetchesOneAdEveryFifthOfASecondThenStartsAnalytics) {
    manager();
    run(0.09);
    EXPECT_EQ(standIns->primary().state(), PrimaryAdNetworkStandIn::State::NotStarted);
    run(0.05);
    EXPECT_EQ(standIns->primary().state(), PrimaryAdNetworkStandIn::State::Starting);
    run(kStartedUp);
    EXPECT_EQ(standIns->primary().state(), PrimaryAdNetworkStandIn::State::Ready);
    // In the order the routine makes them, each line after its event.
    std::vector<std::string> seen;
    for (auto& l : lines()) seen.push_back(l.text);
    // The whole log is compared, so any line added to or moved within start-up changes this list.
    // The banner line appears twice because the standard and the rectangle banner each report
    // their own load.
    EXPECT_EQ(seen, (std::vector<std::string>{"Initialization complete.", "loading interstitial ad requested",
                                              "BannerAd Loaded event received", "BannerAd Loaded event received",
                                              "InterstitialAd Loaded event", "Enabling data collection."}));
    EXPECT_TRUE(standIns->analytics().collection());
    EXPECT_EQ(standIns->analytics().check(), ts::services::AnalyticsStandIn::Check::Available);
}

// Either condition alone is enough to stop start-up: the first case has plenty of memory but no
// connection, the second a connection but only 1000 MB.
TEST_F(AdsFixture, OfflineOrSmallDevicesNeverStartThePrimaryNetwork) {
    struct Case {
        int mb;
        bool offline;
    } cases[] = {{3072, true}, {1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mb);
        rt.device = {c.mb, c.offline, true};
        wire({});
        auto& m = manager();
        run(1);
        // The device is changed after the manager's first second, which shows that start-up
        // decides once and doesn't look again when conditions improve.
        rt.device = {3072, false, true};  // online and big later: still nothing
        run(kStartedUp);
        EXPECT_EQ(standIns->primary().state(), PrimaryAdNetworkStandIn::State::NotStarted);
        // Neither call may assume that start-up created its ad. With nothing to show they must
        // leave the network and the screen as they were.
        m.ShowBannerAd(AdPosition::TopRight);
        m.ShowPrimaryInterstitialSecondaryAd();
        EXPECT_TRUE(standIns->primary().liveBanners().empty());
        EXPECT_FALSE(screen().showing());
        // Still Unknown because the analytics check belongs to the same start-up routine, which
        // never got that far.
        EXPECT_EQ(standIns->analytics().check(), ts::services::AnalyticsStandIn::Check::Unknown);
        ts::destroy(m.object());
        frames(1);
    }
}

TEST_F(AdsFixture, InitialisationThatThrowsIsLoggedEvenWithLogsOffAndNothingRetries) {
    settings().initThrows = true;
    auto& m = manager();
    run(kStartedUp);
    // logged() compares the complete text, so the prefix and the exception's message must be
    // joined here exactly as the manager writes them, with no space between.
    EXPECT_EQ(logged("Exception Generatedthe ad network could not start: no ad configuration found"), 1);
    EXPECT_EQ(standIns->primary().state(), PrimaryAdNetworkStandIn::State::Failed);
    EXPECT_FALSE(m.bannerView);
    EXPECT_FALSE(m.interstitial);
    // The exception ends the routine: the steps after the network's start, from the banners to the
    // analytics check, don't happen.
    EXPECT_EQ(standIns->analytics().check(), ts::services::AnalyticsStandIn::Check::Unknown);
}

TEST_F(AdsFixture, BannersAreFetchedHiddenAndShownOnlyOnceLoaded) {
    auto& m = manager();
    // Asked for before the banner has loaded: nothing, and nothing later either.
    run(0.9);
    // At 0.9 s the view exists but its load has not been reported, the one state in which a show
    // request has a view and must still be ignored. It isn't queued either: 2.5 s later the banner
    // is loaded and hidden.
    ASSERT_TRUE(m.bannerView);
    EXPECT_FALSE(m.isBannerAdLoaded);
    m.ShowBannerAd(AdPosition::TopRight);
    run(kStartedUp);
    auto banner = PrimaryAdNetworkStandIn::info(m.bannerView.get());
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->loaded);
    EXPECT_FALSE(banner->shown);
    auto rect = PrimaryAdNetworkStandIn::info(m.bannerViewRect.get());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size, ts::AdSize::MediumRectangle);
    EXPECT_FALSE(rect->shown);

    // Loaded: shown where asked; the stored position stays.
    m.ShowBannerAd(AdPosition::Bottom);
    banner = PrimaryAdNetworkStandIn::info(m.bannerView.get());
    EXPECT_TRUE(banner->shown);
    EXPECT_EQ(banner->position, AdPosition::Bottom);
    EXPECT_EQ(m.bannerAdPosition, AdPosition::TopRight);
    // The fixture runs as a development build, so the view carries the test id and not
    // "banner-unit".
    EXPECT_EQ(banner->unit, ts::kTestBannerAdUnitId);
}

// With a fill of 0 every load fails. The extra second after start-up gives a retry time to show
// itself: the count of 2 is one failure for each banner, and a second attempt by either would
// raise it.
TEST_F(AdsFixture, FailedBannerLoadClearsTheFlagAndIsNotRetried) {
    settings().fill = 0;
    auto& m = manager();
    run(kStartedUp + 1);
    EXPECT_FALSE(m.isBannerAdLoaded);
    EXPECT_FALSE(m.isRectBannerAdLoaded);
    EXPECT_EQ(logged("BannerAd FailedToReceiveAd event received with message: "), 2);
    m.ShowBannerAd(AdPosition::TopRight);
    EXPECT_FALSE(PrimaryAdNetworkStandIn::info(m.bannerView.get())->shown);
}

// Hiding replaces the view by a new one that starts loading, while the loaded flag changes only
// when a load event arrives. A show in between therefore passes the flag's test and reaches a view
// that has nothing to display yet, which is the behaviour held fixed here.
TEST_F(AdsFixture, HideRefetchesAndAShowRightAfterSeesThePreviousViewsFlag) {
    auto& m = manager();
    run(kStartedUp);
    auto before = m.bannerViewRect;
    m.HideRectBannerAd();
    EXPECT_NE(m.bannerViewRect, before);  // a fresh view, fetching, hidden
    EXPECT_FALSE(PrimaryAdNetworkStandIn::info(m.bannerViewRect.get())->loaded);
    EXPECT_TRUE(m.isRectBannerAdLoaded);  // still the previous view's
    m.ShowRectBannerAd(AdPosition::BottomRight);
    auto shown = PrimaryAdNetworkStandIn::info(m.bannerViewRect.get());
    EXPECT_TRUE(shown->shown);
    EXPECT_FALSE(shown->loaded);
    // Had the replaced rectangle not been destroyed, three banners would be live.
    EXPECT_EQ(standIns->primary().liveBanners().size(), 2u);  // the standard banner and the new rectangle
}

// Each close moves on to the next unit and stops at the last. The first load takes index 0, the
// first close raises the index to 1, and the later closes leave it there, so _interstitialCount is
// still 1 after three.
TEST_F(AdsFixture, InterstitialUnitsGoZeroOneOneOverThreeCloses) {
    settings().autoClose = true;
    settings().length = 1;
    rt.device.developmentBuild = false;  // the scene's ids, told apart
    auto& m = manager();
    run(kStartedUp);
    std::vector<std::string> units;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m.interstitial && m.interstitial->isLoaded()) << i;
        units.push_back(unitOf(m.interstitial));
        m.ShowPrimaryInterstitialSecondaryAd();
        EXPECT_TRUE(screen().showing());
        // The wait has to cover the whole cycle, since the next round begins by asserting that the
        // following interstitial is loaded.
        run(1 + 0.5 + 0.1 + 0.6);  // shows, closes, the close reaches the manager, the next one loads
        EXPECT_FALSE(screen().showing());
    }
    EXPECT_EQ(units, (std::vector<std::string>{"inter-0", "inter-1", "inter-1"}));
    EXPECT_EQ(m._interstitialCount, 1);
}

// With one id, the interstitials after the first reuse it, and two closes still give a single
// warning. With none, no request is made and the interstitial stays null, which callers have to
// expect.
TEST_F(AdsFixture, ShortUnitListsUseTheLastEntryOrRequestNothing) {
    settings().autoClose = true;
    settings().length = 1;
    auto& m = manager({"only"});
    run(kStartedUp);
    for (int i = 0; i < 2; ++i) {
        m.ShowPrimaryInterstitialSecondaryAd();
        run(2.5);
    }
    ASSERT_TRUE(m.interstitial);
    EXPECT_TRUE(m.interstitial->isLoaded());
    EXPECT_EQ(logged("only 1 interstitial ad unit id(s); using the last one for the later interstitials", "warning"), 1);
    // The first manager must go before the second is made, or the one with the empty list would
    // remove itself as a copy.
    ts::destroy(m.object());
    frames(1);

    auto& empty = manager({});
    run(kStartedUp);
    EXPECT_FALSE(empty.interstitial);
    EXPECT_GE(logged("no interstitial ad unit ids; no interstitial requested", "warning"), 1);
}

// A failed load and a failed show both end in a new request, so the manager's interstitial becomes
// a different object each time. The tests compare the objects to see that.
TEST_F(AdsFixture, FailedInterstitialLoadsAndShowsRequestAgainAtTheNextFrame) {
    settings().fill = 0;
    auto& m = manager();
    run(kStartedUp);
    // Holding the failed ad keeps it alive, so its replacement can't land at the same address and
    // look unchanged.
    auto first = m.interstitial;
    EXPECT_GE(logged("InterstitialAd FailedToReceiveAd event received with message: "), 1);
    run(0.6);
    EXPECT_NE(m.interstitial, first);

    // From here loads succeed and shows fail. The second after it lets the request still being
    // repeated end in a loaded ad, so the failure that follows can come only from the show.
    settings().fill = 1;
    settings().failShow = true;
    run(1);
    ASSERT_TRUE(m.interstitial->isLoaded());
    auto loaded = m.interstitial;
    m.ShowSplashInterstitial();
    run(0.55);
    EXPECT_EQ(logged("InterstitialAd FailedToShowAd event received with message: "), 1);
    EXPECT_NE(m.interstitial, loaded);
    EXPECT_FALSE(screen().showing());
}

TEST_F(AdsFixture, TheSecondNetworksVideoStandsInForAMissingInterstitial) {
    settings().autoClose = true;
    // An empty unit list leaves the primary network without an interstitial, which is what sends
    // the show call on to the second network.
    auto& m = manager({});
    run(kStartedUp);
    m.initMainMenuADs();
    run(2);
    EXPECT_TRUE(m.interstitialSecondaryBool);
    EXPECT_TRUE(m.rewardedSecondaryBool);
    m.ShowPrimaryInterstitialSecondaryAd();
    EXPECT_FALSE(m.interstitialSecondaryBool);
    ASSERT_TRUE(screen().showing());
    EXPECT_EQ(screen().card()->network, ts::services::SecondaryAdNetworkStandIn::kName);
    EXPECT_EQ(standIns->secondary().showing(), "video");
    run(0.6);
    EXPECT_TRUE(m.interstitialSecondaryBool);  // set again when the show starts
    EXPECT_EQ(logged("OnSecondaryShowStart: video"), 1);
    // Skipped: loaded again. Watched to the end: not.
    EXPECT_TRUE(screen().skip());
    run(1.2);
    // The two loads are the one after initialisation and the one the skip caused. The second
    // viewing runs to its end by autoClose and leaves the count at 2, so the placement is no
    // longer ready.
    EXPECT_EQ(logged("Load Success: video"), 2);
    m.ShowPrimaryInterstitialSecondaryAd();
    run(settings().length + 1.2);
    EXPECT_EQ(logged("Load Success: video"), 2);
    EXPECT_FALSE(standIns->secondary().ready("video"));
}

TEST_F(AdsFixture, PrimaryRewardedVideoPaysWhenWatchedToTheEndOnly) {
    auto& m = manager();
    run(kStartedUp);
    // Set before initMainMenuADs because that call starts the second network. Once its
    // initialisation has failed, ShowSecondaryRewardedVideo has only the primary network's video
    // to fall back on.
    settings().failSecondaryInit = true;  // rewarded videos from the primary network only
    m.initMainMenuADs();
    run(1);
    EXPECT_EQ(logged("Init Failed: [INTERNAL_ERROR]: the game id game-1 was not accepted"), 1);
    ts::Prefs::setString("Reward", "cash");
    ASSERT_TRUE(m.rewardedAd && m.rewardedAd->isLoaded());

    // Skipped before the end: no cash; closing asks for a new video.
    auto first = m.rewardedAd;
    m.ShowSecondaryRewardedVideo();
    ASSERT_TRUE(screen().showing());
    // Closing is refused until closeCountdown has passed. The same call succeeds afterwards, but
    // before the video's end, so the closed event comes without a reward.
    EXPECT_FALSE(screen().close(standIns->clock().now()));  // the countdown runs
    run(settings().closeCountdown);
    EXPECT_TRUE(screen().close(standIns->clock().now()));
    run(1);
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(logged("RewardedAdClosed event received"), 1);
    EXPECT_NE(m.rewardedAd, first);

    // Watched to the end: 250, at the frame after the event; "Reward" stays, so again.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(m.rewardedAd->isLoaded());
        m.ShowSecondaryRewardedVideo();
        // The wait covers the video, the delivery of its event and a few frames more, because the
        // cash is added on the main thread. Cash grows from 250 to 500 over the two rounds, as
        // nothing clears "Reward".
        run(settings().videoLength + settings().latency + 0.1);
        EXPECT_EQ(cash(), 250 * round);
        EXPECT_EQ(ts::Prefs::getString("Reward"), "cash");
        // Time for the replacement video to load, which the next round asserts at its start.
        run(1);
    }
    EXPECT_EQ(logged("RewardedAdRewarded event received for "), 2);
    EXPECT_EQ(logged("RewardedAd Reward received"), 2);
}

// Completion and payment are separate: finishing with "gems" logs the reward and loads a new video
// but adds no cash, and only "cash" pays 250. The skipped case has to stay last. It causes no
// reload, so a case after it would find no second-network video ready and fail the assertion on
// what is showing.
TEST_F(AdsFixture, SecondaryRewardedVideoGoesFirstAndPaysOnlyWhenCompleted) {
    auto& m = manager();
    run(kStartedUp);
    m.initMainMenuADs();
    run(2);
    ts::Prefs::setString("Reward", "cash");
    struct Case {
        const char* reward;
        bool complete;
        int paid;
        bool reloaded;
    } cases[] = {{"cash", true, 250, true}, {"gems", true, 0, true}, {"cash", false, 0, false}};
    // The load made at initialisation is already in the log, so each case is measured by the
    // difference: one more line for a reload, none otherwise.
    int loads = logged("Load Success: rewardedVideo");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reward) + (c.complete ? " completed" : " skipped"));
        ts::Prefs::setString("Reward", c.reward);
        int before = cash();
        int received = logged("RewardedAd Reward received");
        m.ShowSecondaryRewardedVideo();
        ASSERT_EQ(standIns->secondary().showing(), "rewardedVideo");  // not the primary's ready video
        run(0.6);
        if (c.complete) EXPECT_TRUE(screen().complete());
        else EXPECT_TRUE(screen().skip());
        run(1.2);
        EXPECT_EQ(cash() - before, c.paid);
        EXPECT_EQ(logged("RewardedAd Reward received") - received, c.complete ? 1 : 0);
        int now = logged("Load Success: rewardedVideo");
        EXPECT_EQ(now - loads, c.reloaded ? 1 : 0);
        loads = now;
    }
    EXPECT_TRUE(m.rewardedAd->isLoaded());  // the primary's video was never used
}

// Two separate refusals. At 2000 MB, the limit itself, no rewarded ad is created or shown. Raising
// the memory afterwards lifts that bar for the show call, but initMainMenuADs ran under the old
// value, so there is still nothing to show.
TEST_F(AdsFixture, RewardedVideosNeedMoreThanTwoGigabytesAndAReadyVideo) {
    rt.device.memoryMB = 2000;
    auto& m = manager();
    run(kStartedUp);
    m.initMainMenuADs();
    m.ShowSecondaryRewardedVideo();
    EXPECT_FALSE(screen().showing());
    EXPECT_FALSE(m.rewardedAd);
    rt.device.memoryMB = 3072;
    m.ShowSecondaryRewardedVideo();  // nothing ready
    EXPECT_FALSE(screen().showing());
}

// A call made offline must leave its flag false, or the ads would stay unrequested for good once
// the connection returns. The first call online does the work and sets the flag, and a repeat
// changes nothing.
TEST_F(AdsFixture, OnceFlagsWaitForTheNetwork) {
    rt.device.offline = true;
    auto& m = manager();
    run(0.5);
    m.initMainMenuADs();
    m.InitGamePlayStartADs();
    EXPECT_FALSE(AllAdsSettings::mainMenuAdsInitOnce);
    EXPECT_FALSE(AllAdsSettings::gamePlayAdsInitOnce);
    rt.device.offline = false;
    m.initMainMenuADs();
    m.initMainMenuADs();
    m.InitGamePlayStartADs();
    // No frame runs between this copy and the comparison, so a different object could come only
    // from the second call making its own request.
    auto requested = m.interstitial;
    m.InitGamePlayStartADs();
    EXPECT_TRUE(AllAdsSettings::mainMenuAdsInitOnce);
    EXPECT_TRUE(AllAdsSettings::gamePlayAdsInitOnce);
    EXPECT_TRUE(m.rewardedAd);
    EXPECT_TRUE(standIns->secondary().started());
    ASSERT_TRUE(requested);
    EXPECT_EQ(m.interstitial, requested);  // requested once
}

// The three events take different paths: the first is sent, the offline one is neither sent nor
// logged, and the last is logged, fails in the service and is caught. The manager's own record
// keeps all three, so it can't be read as a list of what was received.
TEST_F(AdsFixture, AnalyticsEventsOfflineDroppedSendFailuresSwallowed) {
    auto& m = manager();
    run(kStartedUp);
    m.LogEvent("lvlwin_3");
    rt.device.offline = true;
    m.LogEvent("lvlfail_3");
    rt.device.offline = false;
    settings().failAnalyticsSend = true;
    m.LogEvent("lvlwin_4");
    EXPECT_EQ(standIns->analytics().received(), std::vector<std::string>{"lvlwin_3"});
    EXPECT_EQ(logged("Logging an Event: lvlwin_3"), 1);
    EXPECT_EQ(logged("Logging an Event: lvlfail_3"), 0);
    EXPECT_EQ(logged("Exception Generatedanalytics: the event could not be sent"), 1);
    EXPECT_EQ(logged("Logging an Event: lvlwin_4"), 1);
    EXPECT_EQ(AllAdsSettings::analyticsEvents(), (std::vector<std::string>{"lvlwin_3", "lvlfail_3", "lvlwin_4"}));
}

TEST_F(AdsFixture, EventRecordKeepsTheNewestInOrderAsItWraps) {
    auto& m = manager();
    rt.device.offline = true;  // recorded, not sent
    const size_t n = AllAdsSettings::kMaxRecorded;
    // The sizes cover a record one short of full, exactly full, the first overwrite, and a write
    // position that has gone round more than once.
    for (size_t count : {n - 1, n, n + 1, 2 * n + 7}) {
        SCOPED_TRACE(count);
        AllAdsSettings::clearRecords();
        for (size_t i = 0; i < count; ++i) m.LogEvent("e" + std::to_string(i));
        const auto events = AllAdsSettings::analyticsEvents();
        ASSERT_EQ(events.size(), std::min(count, n));
        // The number of the oldest event kept. For 2n + 7 events it is n + 7, so the record runs
        // from there to 2n + 6. The condition matters because the subtraction is unsigned and
        // would wrap for n - 1 events.
        const size_t first = count > n ? count - n : 0;
        for (size_t k : {size_t(0), size_t(1), events.size() / 2, events.size() - 1})
            EXPECT_EQ(events[k], "e" + std::to_string(first + k));
    }
}

TEST_F(AdsFixture, AnalyticsDependencyFailureIsAnErrorAndCollectionStaysOff) {
    settings().failAnalyticsDeps = true;
    auto& m = manager();
    // The status before the check has answered. It differs from the failure expected later, so the
    // second expectation can't pass on the starting value.
    EXPECT_EQ(m.dependencyStatus.load(), ts::DependencyStatus::UnavailableOther);
    run(kStartedUp);
    EXPECT_EQ(m.dependencyStatus.load(), ts::DependencyStatus::UnavailableMissing);
    EXPECT_EQ(logged("Could not resolve all analytics dependencies: UnavailableMissing", "error"), 1);
    EXPECT_FALSE(standIns->analytics().collection());
    settings().failAnalyticsDeps = false;
    m.LogEvent("lvlfail_0");  // still handed to the service
    EXPECT_EQ(standIns->analytics().received(), std::vector<std::string>{"lvlfail_0"});
}

// The clock is advanced directly instead of through run(), which delivers the network's events
// without giving the main thread a frame. That separates what the callbacks do at once, writing
// their log lines, from what they hand over, the flags.
TEST_F(AdsFixture, EventsFromWorkerThreadsChangeStateOnlyAtTheNextFrame) {
    auto& m = manager();
    run(kStartedUp);
    m.initMainMenuADs();
    // The second network's reports, delivered between frames: their lines are written on
    // its thread at once, the flags wait for the main thread's next frame.
    auto& clock = standIns->clock();
    clock.advanceTo(clock.now() + settings().latency);
    EXPECT_EQ(logged("Init Success"), 1);
    frames(1);  // the start hands the two loads over
    clock.advanceTo(clock.now() + settings().latency);
    EXPECT_EQ(logged("Load Success: rewardedVideo"), 1);
    EXPECT_EQ(logged("Load Success: video"), 1);
    EXPECT_FALSE(m.rewardedSecondaryBool);
    EXPECT_FALSE(m.interstitialSecondaryBool);
    frames(1);
    EXPECT_TRUE(m.rewardedSecondaryBool);
    EXPECT_TRUE(m.interstitialSecondaryBool);
}

TEST_F(AdsFixture, APausedGameStillClosesItsInterstitial) {
    settings().autoClose = true;
    auto& m = manager();
    run(kStartedUp);
    // Stopped only after start-up, so just the show and the close run at time scale 0. The ad's
    // length and the delivery of its event must not depend on scaled game time.
    ts::Time::setTimeScale(0);
    m.ShowPrimaryInterstitialSecondaryAd();
    ASSERT_TRUE(screen().showing());
    run(settings().length + 0.1);
    EXPECT_FALSE(screen().showing());
    run(1);
    EXPECT_EQ(logged("InterstitialAd Closed event received"), 1);
}

TEST_F(AdsFixture, ASecondaryVideoCutOffByTheNetworkEndsUnknownAndWarns) {
    auto& m = manager({});
    run(kStartedUp);
    m.initMainMenuADs();
    run(2);
    m.ShowPrimaryInterstitialSecondaryAd();
    ASSERT_TRUE(screen().showing());
    // Cutting the connection while the video plays ends the show without a skip or a completion.
    // The manager has to treat that as a third outcome, here by a warning.
    rt.device.offline = true;
    run(1.2);
    EXPECT_FALSE(screen().showing());
    EXPECT_EQ(logged("The ad did not finish due to an error.", "warning"), 1);
}

TEST_F(AdsFixture, OnlyOneManagerLivesAndItSurvivesSceneLoads) {
    auto& first = manager();
    manager();  // a copy met again: it removes itself
    frames(1);
    EXPECT_EQ(AllAdsSettings::Instance, &first);
    EXPECT_TRUE(first.object().survivesLoads());
    // Destroyed objects are passed over because the runtime's list may still contain them. The
    // count then shows that the copy itself went, beyond Instance pointing at the first.
    int managers = 0;
    for (auto* o : rt.objects())
        if (!o->destroyed() && o->get<AllAdsSettings>()) ++managers;
    EXPECT_EQ(managers, 1);
}
