/*
 * Requests and shows banners, interstitials and rewarded videos from a primary and a secondary ad
 * network, pays the reward and forwards analytics events. wake settles which instance lives, start
 * launches the primary network, and its completion report starts a spaced series of first
 * requests. Show calls record themselves first, then check the network, memory or readiness and
 * return quietly when a check fails. Reports come back through the shared Relay, which drops them
 * once its target is null. Work that replaces ads, sets secondary readiness or pays goes through
 * handOver to the main thread.
 */
#include "ads/AllAdsSettings.h"

#include <exception>

#include "gameplay/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"

// Null until the first wake and again after the live manager's onDestroy, so users must expect
// both.
AllAdsSettings* AllAdsSettings::Instance = nullptr;
bool AllAdsSettings::isSplashShowOnce = false;
// Static like the flag below, so once set it holds for the rest of the process, even for a manager
// created later. clearRecords does not reset either of them.
bool AllAdsSettings::mainMenuAdsInitOnce = false;
bool AllAdsSettings::gamePlayAdsInitOnce = false;

namespace {

// A long run keeps only the newest entries, as the log does. Once full the record is a
// ring: each entry replaces the oldest, where dropping the oldest from the front moved
// the ten thousand after it, in the frame of every call.
struct Record {
    std::vector<std::string> ring;
    size_t oldest = 0;  // where the ring starts once it is full

    // Takes the entry by value so that callers can move it in. There is no lock here or in the
    // readers, so calls must not overlap between threads.
    void add(std::string entry) {
        if (ring.size() < AllAdsSettings::kMaxRecorded) {
            if (ring.empty()) ring.reserve(AllAdsSettings::kMaxRecorded);  // no doubling copies later
            ring.push_back(std::move(entry));
            return;
        }
        // With the limit at 10000, entry number 10001 overwrites slot 0 and oldest becomes 1.
        // After slot 9999 is overwritten, the remainder brings oldest back to 0.
        ring[oldest] = std::move(entry);
        oldest = (oldest + 1) % ring.size();
    }
    // Copies from oldest to the end, then from the beginning up to oldest. Until the ring is full
    // oldest is 0, so the first copy takes everything and the second is empty. With oldest at 1
    // the result is slots 1 to 9999, then slot 0.
    std::vector<std::string> inOrder() const {
        std::vector<std::string> out;
        out.reserve(ring.size());
        out.insert(out.end(), ring.begin() + std::ptrdiff_t(oldest), ring.end());
        out.insert(out.end(), ring.begin(), ring.begin() + std::ptrdiff_t(oldest));
        return out;
    }
    void clear() {
        ring.clear();
        // Must go back to 0 along with the entries: inOrder starts at ring.begin() + oldest, which
        // would lie past the end of an emptied or refilling ring.
        oldest = 0;
    }
};

// A function-local static is built at first use and belongs to the process, not to a manager,
// which is how the record outlives scene loads.
Record& adStore() {
    static Record calls;
    return calls;
}
Record& analyticsStore() {
    static Record events;
    return events;
}
void recordAdCall(std::string call) { adStore().add(std::move(call)); }

int memoryMB() { return ts::Device::totalMemoryMB(); }
bool reachable() { return ts::Device::networkReachable(); }

}  // namespace

// What the networks hold on to: their reports reach the manager through it for as long
// as the manager exists, and nowhere once it is gone.
class AllAdsSettings::Relay : public ts::SecondaryInitListener,
                              public ts::SecondaryLoadListener,
                              public ts::SecondaryShowListener {
public:
    explicit Relay(AllAdsSettings* m) : target(m) {}
    // Atomic because reports read it on the networks' threads while the main thread may clear it.
    // Every override loads it once into a local, so the null check and the call use the same
    // value.
    std::atomic<AllAdsSettings*> target;

    void OnSecondaryInitComplete() override {
        if (auto* m = target.load()) m->OnSecondaryInitComplete();
    }
    void OnSecondaryInitFailed(ts::SecondaryInitError error, const std::string& message) override {
        if (auto* m = target.load()) m->OnSecondaryInitFailed(error, message);
    }
    void OnSecondaryAdLoaded(const std::string& placementId) override {
        if (auto* m = target.load()) m->OnSecondaryAdLoaded(placementId);
    }
    void OnSecondaryAdFailedToLoad(const std::string& placementId, ts::SecondaryLoadError error,
                                   const std::string& message) override {
        if (auto* m = target.load()) m->OnSecondaryAdFailedToLoad(placementId, error, message);
    }
    void OnSecondaryShowFailure(const std::string& placementId, ts::SecondaryShowError error,
                                const std::string& message) override {
        if (auto* m = target.load()) m->OnSecondaryShowFailure(placementId, error, message);
    }
    void OnSecondaryShowStart(const std::string& placementId) override {
        if (auto* m = target.load()) m->OnSecondaryShowStart(placementId);
    }
    void OnSecondaryShowClick(const std::string& placementId) override {
        if (auto* m = target.load()) m->OnSecondaryShowClick(placementId);
    }
    void OnSecondaryShowComplete(const std::string& placementId, ts::SecondaryShowResult result) override {
        if (auto* m = target.load()) m->OnSecondaryShowComplete(placementId, result);
    }
};

// The relay exists before any method can run, so handler and handOver can copy relay_ without a
// null check.
AllAdsSettings::AllAdsSettings() : relay_(std::make_shared<Relay>(this)) {}

// Clears the target here as well as in onDestroy, which covers a manager that is deleted without
// onDestroy having run. Clearing twice does no harm.
AllAdsSettings::~AllAdsSettings() { relay_->target = nullptr; }

template <class Fn>
void AllAdsSettings::handOver(Fn fn) {
    // The queued task holds the relay rather than this, because the manager may be gone by the
    // time the task runs; then fn is simply not called. The target is read when the task runs, not
    // when it is queued.
    ts::postToMainThread([relay = relay_, fn = std::move(fn)]() mutable {
        if (auto* m = relay->target.load()) fn(*m);
    });
}

template <class Handler>
ts::AdEventHandler AllAdsSettings::handler(Handler h) {
    // Binds a member function to the relay instead of to the manager, so an ad object can keep the
    // handler longer than the manager lives. The handler runs on whatever thread the network
    // reports on, so a bound method must use handOver for anything beyond logs and atomics.
    return [relay = relay_, h](const void* sender, const ts::AdEventArgs& args) {
        if (auto* m = relay->target.load()) (m->*h)(sender, args);
    };
}

void AllAdsSettings::log(const std::string& line) const {
    if (isShowLogs) ts::Log::info(line);
}

// ---- creation and start ----

void AllAdsSettings::wake() {
    ts::Device::setScreenNeverSleep(true);
    // Development builds log and use test ads; release builds silence the whole log.
    if (ts::Device::developmentBuild()) {
        isShowLogs = true;
        isTestAds = true;
        ts::Log::setEnabled(true);
    } else {
        isShowLogs = false;
        isTestAds = false;
        ts::Log::setEnabled(false);
    }
    // A scene's copy leaves here before it touches Instance or the unit ids. The log settings
    // above are already applied by then, but they depend only on the build, so the copy sets the
    // same values again.
    if (Instance && Instance != this) {
        ts::destroy(object());
        return;
    }
    Instance = this;
    // Keeps the object through scene loads; without it the next load would end the manager and its
    // ads.
    object().surviveLoads();
    if (isTestAds) {
        BannerAdUnitId = ts::kTestBannerAdUnitId;
        RectBannerAdUnitId = ts::kTestBannerAdUnitId;
        // Replaces each id but keeps the length of the list, so a list that is too short still
        // takes the fallback in RequestInterstitialAd2.
        for (auto& id : interstitialAdUnitId) id = ts::kTestInterstitialAdUnitId;
        rewardedAdUnitId = ts::kTestRewardedAdUnitId;
    }
}

void AllAdsSettings::start() {
    _interstitialCount = 0;
    int m = memoryMB();
    // Less memory gives a higher limit: 1000 MB gives 3, exactly 1200 gives 2, and 2500 or more
    // gives 1.
    ts::RenderSettings::textureLimit = m < 1200 ? 3 : m < 2500 ? 2 : 1;
    ts::RenderSettings::pixelLightCount = 0;
    // Reachability is tested once, at start. When this fails the primary network is not
    // initialized, and the analytics setup does not run either, since it is the last step of
    // PrimaryADsInit.
    if (reachable() && m > 1000) startRoutine(InitPrimarySDK());
}

void AllAdsSettings::onDestroy() {
    // Cleared before the ads are destroyed, so that a report caused by the destruction finds no
    // target.
    relay_->target = nullptr;
    destroyAdObjects();
    // A removed copy also comes through here; the comparison keeps it from clearing the pointer to
    // the live manager.
    if (Instance == this) Instance = nullptr;
}

// Each pointer stays null until its ad has been requested, hence the checks. The views and the
// interstitial get an explicit destroy before the reference goes, since dropping a shared pointer
// ends the object only if no one else holds it. The rewarded ad is only released.
void AllAdsSettings::destroyAdObjects() {
    if (bannerView) bannerView->destroy();
    if (bannerViewRect) bannerViewRect->destroy();
    if (interstitial) interstitial->destroy();
    bannerView.reset();
    bannerViewRect.reset();
    interstitial.reset();
    rewardedAd.reset();
}

ts::Routine AllAdsSettings::InitPrimarySDK() {
    co_await ts::WaitSeconds{0.1};
    if (auto* net = ts::primaryAdNetwork()) {
        try {
            // The callback may come long after this routine has ended, so it holds its own
            // reference to the relay and does not capture this.
            auto relay = relay_;
            net->initialize([relay](const ts::InitializationStatus& status) {
                if (auto* m = relay->target.load()) m->HandleInitCompleteAction(status);
            });
        } catch (const std::exception& e) {
            // Written straight to the log, so it does not depend on isShowLogs. After an exception
            // the routine still runs to its end.
            ts::Log::info(std::string("Exception Generated") + e.what());
        }
    }
    co_await ts::NextFrame{};
}

void AllAdsSettings::HandleInitCompleteAction(const ts::InitializationStatus&) {
    log("Initialization complete.");
    // The report arrives on a network thread, while routines belong to the main thread, so the
    // start of PrimaryADsInit is queued.
    handOver([](AllAdsSettings& m) { m.startRoutine(m.PrimaryADsInit()); });
}

ts::Routine AllAdsSettings::PrimaryADsInit() {
    co_await ts::WaitSeconds{0.2};
    if (memoryMB() > 1000) RequestBannerAd(bannerAdPosition);
    co_await ts::WaitSeconds{0.2};
    if (memoryMB() > 1000) RequestRectBannerAd(rectBannerAdPosition);
    co_await ts::WaitSeconds{0.2};
    if (memoryMB() > 1000) RequestInterstitialAd2();
    co_await ts::WaitSeconds{0.2};
    AnalyticsInitialization();
    co_await ts::NextFrame{};
}

ts::AdRequest AllAdsSettings::CreateAdRequest() const { return ts::AdRequest::Builder().build(); }

// ---- banners ----

void AllAdsSettings::RequestBannerAd(AdPosition position) {
    auto* net = ts::primaryAdNetwork();
    if (!net) return;
    // At most one banner view is held. The old one is destroyed first, because replacing only the
    // pointer would not promise that it leaves the screen.
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
    bannerAdPosition = position;
    bannerView = net->createBannerView(BannerAdUnitId, ts::AdSize::Banner, position);
    // The handlers are set before load, so that even an immediate report finds them.
    bannerView->onLoaded = handler(&AllAdsSettings::OnBannerAdLoaded);
    bannerView->onFailedToLoad = handler(&AllAdsSettings::OnBannerAdFailedToLoad);
    bannerView->load(CreateAdRequest());
    // A new view starts hidden; it appears only when ShowBannerAd finds the loaded flag set.
    bannerView->hide();
}

void AllAdsSettings::OnBannerAdLoaded(const void*, const ts::AdEventArgs&) {
    isBannerAdLoaded = true;
    log("BannerAd Loaded event received");
}

void AllAdsSettings::OnBannerAdFailedToLoad(const void*, const ts::AdEventArgs&) {
    isBannerAdLoaded = false;
    log("BannerAd FailedToReceiveAd event received with message: ");
}

void AllAdsSettings::ShowBannerAd(AdPosition position) {
    // Recorded before any check, so adCalls lists what was asked for, including calls that showed
    // nothing. The other recorded calls keep the same order.
    recordAdCall(std::string("ShowBannerAd(") + adPositionName(position) + ")");
    if (!reachable()) return;
    if (bannerView && isBannerAdLoaded) {
        bannerView->setPosition(position);
        bannerView->show();
    }
}

void AllAdsSettings::RequestRectBannerAd(AdPosition position) {
    auto* net = ts::primaryAdNetwork();
    if (!net) return;
    if (bannerViewRect) {
        bannerViewRect->destroy();
        bannerViewRect.reset();
    }
    rectBannerAdPosition = position;
    bannerViewRect = net->createBannerView(RectBannerAdUnitId, ts::AdSize::MediumRectangle, position);
    bannerViewRect->onLoaded = handler(&AllAdsSettings::OnRectBannerAdLoaded);
    bannerViewRect->onFailedToLoad = handler(&AllAdsSettings::OnRectBannerAdFailedToLoad);
    bannerViewRect->load(CreateAdRequest());
    bannerViewRect->hide();
}

void AllAdsSettings::OnRectBannerAdLoaded(const void*, const ts::AdEventArgs&) {
    isRectBannerAdLoaded = true;
    log("BannerAd Loaded event received");
}

void AllAdsSettings::OnRectBannerAdFailedToLoad(const void*, const ts::AdEventArgs&) {
    isRectBannerAdLoaded = false;
    log("BannerAd FailedToReceiveAd event received with message: ");
}

void AllAdsSettings::ShowRectBannerAd(AdPosition position) {
    recordAdCall(std::string("ShowRectBannerAd(") + adPositionName(position) + ")");
    if (!reachable()) return;
    // Right after a hide this may be the fresh view, shown on the previous view's flag.
    if (bannerViewRect && isRectBannerAdLoaded) {
        bannerViewRect->setPosition(position);
        bannerViewRect->show();
    }
}

// Hiding discards the view and at once requests a new one, so that a later show has an ad to use.
// With no view it does nothing and requests nothing. The new view is created at the last requested
// position; a position passed to ShowRectBannerAd moves only the view of that time.
void AllAdsSettings::HideRectBannerAd() {
    recordAdCall("HideRectBannerAd");
    if (!bannerViewRect) return;
    bannerViewRect->destroy();
    bannerViewRect.reset();
    RequestRectBannerAd(rectBannerAdPosition);
}

// ---- interstitials ----

void AllAdsSettings::RequestInterstitialAd2() {
    auto* net = ts::primaryAdNetwork();
    if (!net) return;
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
    }
    if (interstitialAdUnitId.empty()) {
        if (isShowLogs) ts::Log::warning("no interstitial ad unit ids; no interstitial requested");
        return;
    }
    // A negative count is treated as 0, since converting it directly to size_t would give a huge
    // index.
    size_t index = size_t(_interstitialCount < 0 ? 0 : _interstitialCount);
    if (index >= interstitialAdUnitId.size()) {
        if (isShowLogs && !warnedShortUnitList_)
            ts::Log::warning("only " + std::to_string(interstitialAdUnitId.size()) +
                             " interstitial ad unit id(s); using the last one for the later interstitials");
        warnedShortUnitList_ = true;
        // With a single id and a count of 1, index 1 is outside the list and becomes 0. The list
        // is known not to be empty here, so the subtraction cannot wrap.
        index = interstitialAdUnitId.size() - 1;
    }
    interstitial = net->createInterstitialAd(interstitialAdUnitId[index]);
    interstitial->onLoaded = handler(&AllAdsSettings::OnInterstitialAdLoaded);
    interstitial->onOpening = handler(&AllAdsSettings::OnInterstitialAdOpened);
    interstitial->onFailedToLoad = handler(&AllAdsSettings::OnInterstitialAdFailedToLoad);
    interstitial->onFailedToShow = handler(&AllAdsSettings::OnInterstitialAdFailedToShow);
    interstitial->onClosed = handler(&AllAdsSettings::OnInterstitialAdClosed);
    interstitial->load(CreateAdRequest());
    log("loading interstitial ad requested");
}

void AllAdsSettings::OnInterstitialAdLoaded(const void*, const ts::AdEventArgs&) {
    log("InterstitialAd Loaded event");
}

void AllAdsSettings::OnInterstitialAdOpened(const void*, const ts::AdEventArgs&) {
    log("InterstitialAd Opened event received with message: ");
}

void AllAdsSettings::OnInterstitialAdFailedToLoad(const void*, const ts::AdEventArgs&) {
    // Queued because the request destroys the very ad that is reporting, which should not happen
    // inside its own callback or on the network's thread. The count is unchanged, so the retry
    // uses the same unit id.
    handOver([](AllAdsSettings& m) { m.RequestInterstitialAd2(); });
    log("InterstitialAd FailedToReceiveAd event received with message: ");
}

void AllAdsSettings::OnInterstitialAdFailedToShow(const void*, const ts::AdEventArgs&) {
    handOver([](AllAdsSettings& m) { m.RequestInterstitialAd2(); });
    log("InterstitialAd FailedToShowAd event received with message: ");
}

void AllAdsSettings::OnInterstitialAdClosed(const void*, const ts::AdEventArgs&) {
    // The first interstitial uses entry 0 of the list, every later one entry 1.
    handOver([](AllAdsSettings& m) {
        // The count runs 0, 1, 1 and so on: the first close raises it to 1, the next raises it to
        // 2 and the line below sets it back to 1. It must change before the request, which picks
        // the unit id from it.
        ++m._interstitialCount;
        if (m._interstitialCount == 2) m._interstitialCount = 1;
        m.RequestInterstitialAd2();
    });
    log("InterstitialAd Closed event received");
}

void AllAdsSettings::ShowInterstitialAd2() {
    recordAdCall("ShowInterstitialAd2");
    if (reachable() && interstitial && interstitial->isLoaded()) interstitial->show();
}

void AllAdsSettings::ShowSplashInterstitial() {
    recordAdCall("ShowSplashInterstitial");
    // Unlike ShowInterstitialAd2, this also needs more than 1000 MB, so a device with exactly 1000
    // shows nothing.
    if (reachable() && memoryMB() > 1000 && interstitial && interstitial->isLoaded()) interstitial->show();
}

void AllAdsSettings::ShowPrimaryInterstitialSecondaryAd() {
    recordAdCall("ShowPrimaryInterstitialSecondaryAd");
    if (!reachable() || memoryMB() <= 1000) return;
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        log("Primary interstitial ad was ready; showing it");
        return;
    }
    // The second network is only the fallback for when the primary interstitial is not ready.
    // Clearing the flag after the show keeps a repeated call from showing the same placement until
    // markPlacementReady sets it again.
    auto* second = ts::secondaryAdNetwork();
    if (second && second->isInitialized() && interstitialSecondaryBool) {
        second->show(VIDEO_PLACEMENT, relay_);
        interstitialSecondaryBool = false;
    }
}

void AllAdsSettings::InitGamePlayStartADs() {
    recordAdCall("InitGamePlayStartADs");
    if (!reachable()) return;
    if (gamePlayAdsInitOnce) return;
    if (memoryMB() > 1000) RequestInterstitialAd2();
    // Set even when the device was too small to request anything, as its memory will not change.
    // An unreachable network returns earlier and leaves the flag clear, so a later call can try
    // again.
    gamePlayAdsInitOnce = true;
}

// ---- analytics ----

void AllAdsSettings::AnalyticsInitialization() {
    auto* service = ts::analyticsService();
    if (!service) return;
    auto relay = relay_;
    // The continuation runs on the service's thread.
    service->checkAndFixDependencies([relay, service](ts::DependencyStatus status) {
        // Once the manager is gone the result is dropped and data collection is not switched on.
        // The status is stored on this thread, which is why the field is atomic.
        AllAdsSettings* m = relay->target.load();
        if (!m) return;
        m->dependencyStatus = status;
        if (status == ts::DependencyStatus::Available) {
            (void)service->defaultApp();
            m->log("Enabling data collection.");
            service->setAnalyticsCollectionEnabled(true);
        } else if (m->isShowLogs) {
            ts::Log::error(std::string("Could not resolve all analytics dependencies: ") +
                           ts::dependencyStatusName(status));
        }
    });
}

void AllAdsSettings::LogEvent(const std::string& name) {
    // The event is recorded even when the network is unreachable or there is no service, so
    // analyticsEvents lists what the game asked for rather than what was sent.
    analyticsStore().add(name);
    if (!reachable()) return;
    auto* service = ts::analyticsService();
    if (!service) return;
    try {
        // A standard exception from the service ends here, so a failed event does not disturb the
        // game code that logged it.
        service->logEvent(name);
    } catch (const std::exception& e) {
        log(std::string("Exception Generated") + e.what());
    }
    log("Logging an Event: " + name);
}

// ---- rewarded videos and the second network ----

void AllAdsSettings::initMainMenuADs() {
    recordAdCall("initMainMenuADs");
    if (!reachable()) return;  // not marked: the next menu start tries again
    if (mainMenuAdsInitOnce) return;
    // Both rewarded sources need more than 2000 MB, twice the limit for banners and interstitials.
    // ShowSecondaryRewardedVideo applies the same limit.
    if (memoryMB() > 2000) {
        RequestRewardedAd();
        if (auto* second = ts::secondaryAdNetwork()) second->initialize(secondaryGameId, isTestAds, relay_);
    }
    mainMenuAdsInitOnce = true;
}

void AllAdsSettings::RequestRewardedAd() {
    auto* net = ts::primaryAdNetwork();
    if (!net) return;
    // The previous ad is dropped, not destroyed: what it still reports arrives.
    rewardedAd = net->createRewardedAd(rewardedAdUnitId);
    rewardedAd->onLoaded = handler(&AllAdsSettings::onRewardedAdLoaded);
    rewardedAd->onOpening = handler(&AllAdsSettings::onRewardedAdOpened);
    rewardedAd->onFailedToShow = handler(&AllAdsSettings::onRewardedAdFailedToShow);
    rewardedAd->onEarnedReward = handler(&AllAdsSettings::onUserEarnedReward);
    rewardedAd->onClosed = handler(&AllAdsSettings::onRewardedAdClosed);
    rewardedAd->load(CreateAdRequest());
}

void AllAdsSettings::onRewardedAdLoaded(const void*, const ts::AdEventArgs&) { log("RewardedAdLoaded event received"); }

void AllAdsSettings::onRewardedAdOpened(const void*, const ts::AdEventArgs&) { log("RewardedAdLoaded event received"); }

void AllAdsSettings::onRewardedAdFailedToShow(const void*, const ts::AdEventArgs&) {
    handOver([](AllAdsSettings& m) { m.RequestRewardedAd(); });
    log("RewardedAdFailedToShow event received with message: ");
}

void AllAdsSettings::onRewardedAdClosed(const void*, const ts::AdEventArgs&) {
    handOver([](AllAdsSettings& m) { m.RequestRewardedAd(); });
    log("RewardedAdClosed event received");
}

void AllAdsSettings::onUserEarnedReward(const void*, const ts::AdEventArgs&) {
    // Queued because GrantReward reads, adds and writes back a stored total; on the main thread
    // two rewards cannot interleave and lose one.
    handOver([](AllAdsSettings& m) { m.GrantReward(); });
    log("RewardedAdRewarded event received for ");
}

// Pays only while the stored reward kind is "cash": a total of 100 becomes 350. The kind is not
// cleared here, so each further call pays again as long as it stays "cash". Rewards from both
// networks end up here.
void AllAdsSettings::GrantReward() {
    if (ts::Prefs::getString(prefkeys::kReward) == "cash")
        ts::Prefs::setInt(prefkeys::kTotalCash, ts::Prefs::getInt(prefkeys::kTotalCash) + 250);
    log("RewardedAd Reward received");
}

void AllAdsSettings::ShowSecondaryRewardedVideo() {
    recordAdCall("ShowSecondaryRewardedVideo");
    if (memoryMB() <= 2000) return;
    auto* second = ts::secondaryAdNetwork();
    // The second network goes first here and the primary ad is the fallback, the reverse of
    // ShowPrimaryInterstitialSecondaryAd.
    if (second && second->isInitialized() && rewardedSecondaryBool && reachable()) {
        second->show(REWARDED_VIDEO_PLACEMENT, relay_);
        rewardedSecondaryBool = false;
    } else if (rewardedAd && rewardedAd->isLoaded() && reachable()) {
        rewardedAd->show();
    }
}

// Two separate tests, so an id shared by both placements sets both flags and an unknown id sets
// neither. Runs on the main thread through handOver, because the show methods read and clear these
// plain bools there.
void AllAdsSettings::markPlacementReady(const std::string& placementId) {
    if (placementId == REWARDED_VIDEO_PLACEMENT) rewardedSecondaryBool = true;
    if (placementId == VIDEO_PLACEMENT) interstitialSecondaryBool = true;
}

void AllAdsSettings::OnSecondaryInitComplete() {
    handOver([](AllAdsSettings& m) {
        // Loading can begin only after initialization has completed, so both placements are first
        // requested here. The network is looked up again when the task runs.
        if (auto* second = ts::secondaryAdNetwork()) {
            second->load(m.REWARDED_VIDEO_PLACEMENT, m.relay_);
            second->load(m.VIDEO_PLACEMENT, m.relay_);
        }
    });
    log("Init Success");
}

void AllAdsSettings::OnSecondaryInitFailed(ts::SecondaryInitError error, const std::string& message) {
    log(std::string("Init Failed: [") + ts::errorName(error) + "]: " + message);
}

void AllAdsSettings::OnSecondaryAdLoaded(const std::string& placementId) {
    // The id is captured by value, because the reference belongs to the caller and may be gone
    // when the queued task runs.
    handOver([placementId](AllAdsSettings& m) { m.markPlacementReady(placementId); });
    log("Load Success: " + placementId);
}

void AllAdsSettings::OnSecondaryAdFailedToLoad(const std::string& placementId, ts::SecondaryLoadError error,
                                               const std::string& message) {
    log(std::string("Load Failed: [") + ts::errorName(error) + ":" + placementId + "] " + message);
}

void AllAdsSettings::OnSecondaryShowFailure(const std::string&, ts::SecondaryShowError error,
                                            const std::string& message) {
    log(std::string("OnSecondaryShowFailure: [") + ts::errorName(error) + "]: " + message);
}

void AllAdsSettings::OnSecondaryShowStart(const std::string& placementId) {
    handOver([placementId](AllAdsSettings& m) { m.markPlacementReady(placementId); });
    log("OnSecondaryShowStart: " + placementId);
}

void AllAdsSettings::OnSecondaryShowClick(const std::string& placementId) {
    log("OnSecondaryShowClick: " + placementId);
}

void AllAdsSettings::OnSecondaryShowComplete(const std::string& placementId, ts::SecondaryShowResult result) {
    handOver([placementId, result](AllAdsSettings& m) {
        auto* second = ts::secondaryAdNetwork();
        // The rewarded placement pays only for the result Completed; a video that was skipped
        // earns nothing. The reward is granted before the next video is requested.
        if (placementId == m.REWARDED_VIDEO_PLACEMENT && result == ts::SecondaryShowResult::Completed) {
            m.GrantReward();
            if (second) second->load(m.REWARDED_VIDEO_PLACEMENT, m.relay_);
        } else if (placementId == m.VIDEO_PLACEMENT && result == ts::SecondaryShowResult::Skipped) {
            if (second) second->load(m.VIDEO_PLACEMENT, m.relay_);
        } else if (result == ts::SecondaryShowResult::Unknown && m.isShowLogs) {
            ts::Log::warning("The ad did not finish due to an error.");
        }
    });
}

// ---- records ----

std::vector<std::string> AllAdsSettings::adCalls() { return adStore().inOrder(); }
std::vector<std::string> AllAdsSettings::analyticsEvents() { return analyticsStore().inOrder(); }

// Empties both records together but leaves the once-only flags and the manager's own state as they
// are.
void AllAdsSettings::clearRecords() {
    adStore().clear();
    analyticsStore().clear();
}
