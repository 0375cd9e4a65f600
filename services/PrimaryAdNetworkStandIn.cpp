/*
 * Makes banners, interstitials and rewarded videos that load by a fixed success sequence and
 * appear as house ads. A request is judged at once on the caller's thread, and its report is
 * scheduled on the single worker, so handlers run there one latency later. The ad objects belong
 * to their callers and use the network's load counter, settings and screen through a plain
 * reference; the shared alive_ flag tells them whether the network still exists. An interstitial
 * or rewarded ad needs a delivered, successful load before show can put up its card, and that show
 * uses the load up.
 */
#include "services/PrimaryAdNetworkStandIn.h"

#include <stdexcept>

namespace ts::services {

namespace {
// String literals, so a scheduled lambda can keep the bare pointer after the call that picked it
// has returned.
const char* kNoFill = "No fill";
const char* kShowFailed = "The ad could not be shown";
const char* kNotReady = "The ad is not ready";
const char* kBusy = "Another ad is showing";
// An event without a handler is dropped. The callers pick the handler at delivery, so one set
// after the request still hears the result.
void fire(const AdEventHandler& h, const void* sender, AdEventArgs args = {}) {
    if (h) h(sender, args);
}
}  // namespace

// A banner puts no card on the AdScreen: it keeps its state and raises bannerVersion_, and the
// drawing side reads it back through visibleBanner and info. It has to be owned by a shared_ptr,
// because load calls shared_from_this.
class PrimaryAdNetworkStandIn::Banner : public BannerView, public std::enable_shared_from_this<Banner> {
public:
    Banner(PrimaryAdNetworkStandIn& net, std::string unit, AdSize size, AdPosition position)
        : net_(net), alive_(net.alive_), unit_(std::move(unit)), size_(size), position_(position) {}

    void load(const AdRequest&) override {
        if (destroyed_ || !*alive_) return;
        // The outcome is drawn now, in request order, not at delivery. Banners, interstitials and
        // rewarded ads all take their turn from the same sequence.
        bool ok = net_.nextLoadSucceeds();
        // Holding self keeps the view alive until the report is delivered, even if its owner lets
        // go of it meanwhile.
        net_.schedule([self = shared_from_this(), ok] {
            if (self->destroyed_) return;
            // A failed reload also clears an earlier success, so a banner that was on the screen
            // stops being visible.
            self->loaded_ = ok;
            // This runs on the worker, so only the atomic count is raised; onBannerChange is left
            // to changes made on the main thread.
            if (*self->alive_) ++self->net_.bannerVersion_;
            fire(ok ? self->onLoaded : self->onFailedToLoad, self.get(), {ok ? "" : kNoFill, "", 0});
        });
    }
    void hide() override {
        shown_ = false;
        changed();
    }
    void show() override {
        shown_ = true;
        changed();
    }
    void setPosition(AdPosition p) override {
        position_ = p;
        changed();
    }
    void destroy() override {
        destroyed_ = true;
        shown_ = false;
        changed();
    }
    bool visible(AdSize size) const { return size_ == size && shown_ && loaded_ && !destroyed_; }

    BannerInfo info() const { return {unit_, size_, position_, shown_, loaded_}; }
    bool destroyed() const { return destroyed_; }

private:
    // On the main thread: whoever draws the banners hears of it at once.
    void changed() {
        // Once the network is gone net_ refers to nothing, so hide, show, setPosition and destroy
        // then change only the view's own fields.
        if (!*alive_) return;
        ++net_.bannerVersion_;
        if (net_.onBannerChange) net_.onBannerChange();
    }
    PrimaryAdNetworkStandIn& net_;
    std::shared_ptr<const bool> alive_;  // false once the network is gone
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool shown_ = true;  // a new view shows until it is hidden
    // Atomic because the worker writes loaded_ while the main thread reads it, and destroyed_ is
    // set by the caller and read on the worker.
    std::atomic<bool> loaded_{false}, destroyed_{false};
};

// Shows one card per successful load. The opening event is scheduled at show and the closing event
// when the card ends, both with the network's latency, so opening comes first unless the latency
// is lowered in between.
class PrimaryAdNetworkStandIn::Interstitial : public InterstitialAd,
                                               public std::enable_shared_from_this<Interstitial> {
public:
    Interstitial(PrimaryAdNetworkStandIn& net, std::string unit)
        : net_(net), alive_(net.alive_), unit_(std::move(unit)) {}

    void load(const AdRequest&) override {
        if (destroyed_ || !*alive_) return;
        bool ok = net_.nextLoadSucceeds();
        net_.schedule([self = shared_from_this(), ok] {
            if (self->destroyed_) return;
            self->loaded_ = ok;
            fire(ok ? self->onLoaded : self->onFailedToLoad, self.get(), {ok ? "" : kNoFill, "", 0});
        });
    }
    bool isLoaded() const override { return loaded_ && !destroyed_; }
    void show() override {
        if (destroyed_ || !*alive_) return;
        // The first reason that applies wins: with failShow on, an ad that was never loaded
        // reports the show failure, not that it is not ready. A refused show leaves loaded_ alone,
        // so an ad turned away because the screen was busy can be shown later without a new load.
        const char* why = net_.settings_.failShow ? kShowFailed
                        : !loaded_                 ? kNotReady
                        : net_.screen_.showing()  ? kBusy
                                                   : nullptr;
        if (why) {
            net_.schedule([self = shared_from_this(), why] {
                if (!self->destroyed_) fire(self->onFailedToShow, self.get(), {why, "", 0});
            });
            return;
        }
        loaded_ = false;  // an interstitial shows once
        AdScreen::Card card;
        card.kind = AdScreen::Kind::Interstitial;
        card.network = kName;
        card.unit = unit_;
        // Without autoClose the length is -1 instead of a number of seconds, and the card waits
        // for its close control.
        card.length = net_.settings_.autoClose ? net_.settings_.length : -1;
        card.completes = false;
        // The card holds the ad through self, so the ad lives at least as long as this callback.
        // showing_ drops at once, while the owner hears of the closing one latency later.
        card.ended = [self = shared_from_this()](AdScreen::Ending) {
            self->showing_ = false;
            self->net_.schedule([self] {
                if (!self->destroyed_) fire(self->onClosed, self.get());
            });
        };
        showing_ = net_.screen_.show(std::move(card), net_.clock_.now());
        net_.schedule([self = shared_from_this()] {
            if (!self->destroyed_) fire(self->onOpening, self.get());
        });
    }
    void destroy() override {
        destroyed_ = true;
        loaded_ = false;
        // Only an ad whose own card is up may dismiss; otherwise destroying an idle ad would take
        // down somebody else's card.
        if (showing_ && *alive_) net_.screen_.dismiss();
        showing_ = false;
    }
    AdInfo info() const { return {unit_, showing_}; }

private:
    PrimaryAdNetworkStandIn& net_;
    std::shared_ptr<const bool> alive_;
    std::string unit_;
    bool showing_ = false;
    std::atomic<bool> loaded_{false}, destroyed_{false};
};

// Works like the interstitial but has no destroy, so its reports are delivered whatever the owner
// does. A completed card yields two events, the reward and then the closing.
class PrimaryAdNetworkStandIn::Rewarded : public RewardedAd, public std::enable_shared_from_this<Rewarded> {
public:
    Rewarded(PrimaryAdNetworkStandIn& net, std::string unit)
        : net_(net), alive_(net.alive_), unit_(std::move(unit)) {}

    void load(const AdRequest&) override {
        if (!*alive_) return;
        bool ok = net_.nextLoadSucceeds();
        // A failed load reports nothing: there is no failed-to-load event.
        net_.schedule([self = shared_from_this(), ok] {
            self->loaded_ = ok;
            if (ok) fire(self->onLoaded, self.get());
        });
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!*alive_) return;
        const char* why = net_.settings_.failShow ? kShowFailed
                        : !loaded_                 ? kNotReady
                        : net_.screen_.showing()  ? kBusy
                                                   : nullptr;
        if (why) {
            net_.schedule([self = shared_from_this(), why] { fire(self->onFailedToShow, self.get(), {why, "", 0}); });
            return;
        }
        loaded_ = false;
        AdScreen::Card card;
        card.kind = AdScreen::Kind::Rewarded;
        card.network = kName;
        card.unit = unit_;
        // The video ends by itself after videoLength whatever autoClose says. With the defaults it
        // runs 15 s and its close control appears after 5 s.
        card.length = net_.settings_.videoLength;
        card.closeAfter = net_.settings_.closeCountdown;
        card.ended = [self = shared_from_this()](AdScreen::Ending e) {
            self->showing_ = false;
            // One show pays at most once, and only when it ran to its end.
            if (e == AdScreen::Ending::Completed && !self->paid_) {
                self->paid_ = true;
                // Scheduled before onClosed with the same latency, and the clock breaks ties by
                // request order, so the reward arrives first. A video ending at 15 s with a
                // latency of 0.5 s has both events due at 15.5 s.
                self->net_.schedule([self] { fire(self->onEarnedReward, self.get(), {"", "cash", 250}); });
            }
            self->net_.schedule([self] { fire(self->onClosed, self.get()); });
        };
        // Cleared for each accepted show, so an ad object that is loaded again can pay again.
        paid_ = false;
        showing_ = net_.screen_.show(std::move(card), net_.clock_.now());
        net_.schedule([self = shared_from_this()] { fire(self->onOpening, self.get()); });
    }
    AdInfo info() const { return {unit_, showing_}; }

private:
    PrimaryAdNetworkStandIn& net_;
    std::shared_ptr<const bool> alive_;
    std::string unit_;
    bool showing_ = false;
    bool paid_ = false;
    std::atomic<bool> loaded_{false};
};

PrimaryAdNetworkStandIn::PrimaryAdNetworkStandIn(EventClock& clock, const StandInSettings& settings,
                                                 AdScreen& screen)
    : clock_(clock), settings_(settings), screen_(screen) {}

// Ads hold their own reference to this flag, so it stays readable after the network has gone and
// turns their later calls into no-ops on the network.
PrimaryAdNetworkStandIn::~PrimaryAdNetworkStandIn() { *alive_ = false; }

const char* PrimaryAdNetworkStandIn::stateName(State s) {
    switch (s) {
        case State::NotStarted: return "not started";
        case State::Starting: return "starting";
        case State::Ready: return "ready";
        case State::Failed: return "failed";
    }
    return "not started";
}

// The latency is read when the request is made; changing it does not move events already waiting.
// The clock keeps a plain pointer to worker_, so its dropAll has to run before this object goes.
void PrimaryAdNetworkStandIn::schedule(std::function<void()> fn) {
    clock_.schedule(worker_, settings_.latency, std::move(fn));
}

void PrimaryAdNetworkStandIn::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    // This failure is thrown straight at the caller, before anything is scheduled, so onComplete
    // is never called for it.
    if (settings_.initThrows) {
        state_ = State::Failed;
        throw std::runtime_error("the ad network could not start: no ad configuration found");
    }
    // Asked again, it reports again.
    if (state_ == State::NotStarted) state_ = State::Starting;
    schedule([this, onComplete = std::move(onComplete)] {
        // Set before the callback, so a handler that asks for the state already sees Ready. A
        // later successful start also replaces Failed here.
        state_ = State::Ready;
        if (onComplete) onComplete(InitializationStatus{});
    });
}

std::shared_ptr<BannerView> PrimaryAdNetworkStandIn::createBannerView(const std::string& adUnitId, AdSize size,
                                                                      AdPosition position) {
    auto view = std::make_shared<Banner>(*this, adUnitId, size, position);
    // Dead and destroyed views are swept out only here; the readers below skip them on their own.
    // The list holds weak references, so it never keeps a view alive.
    std::erase_if(banners_, [](const std::weak_ptr<Banner>& w) {
        auto b = w.lock();
        return !b || b->destroyed();
    });
    // Appending keeps the list oldest first, which liveBanners and visibleBanner rely on.
    banners_.push_back(view);
    ++bannerVersion_;
    return view;
}

std::shared_ptr<InterstitialAd> PrimaryAdNetworkStandIn::createInterstitialAd(const std::string& adUnitId) {
    return std::make_shared<Interstitial>(*this, adUnitId);
}

std::shared_ptr<RewardedAd> PrimaryAdNetworkStandIn::createRewardedAd(const std::string& adUnitId) {
    return std::make_shared<Rewarded>(*this, adUnitId);
}

// The loop runs on after a match so that the last one, the newest view, wins. The plain pointer is
// good only while the view's owner keeps it.
const BannerView* PrimaryAdNetworkStandIn::visibleBanner(AdSize size) const {
    const BannerView* found = nullptr;
    for (auto& w : banners_)
        if (auto b = w.lock(); b && b->visible(size)) found = b.get();
    return found;
}

std::vector<PrimaryAdNetworkStandIn::BannerInfo> PrimaryAdNetworkStandIn::liveBanners() const {
    std::vector<BannerInfo> out;
    for (auto& w : banners_)
        if (auto b = w.lock(); b && !b->destroyed()) out.push_back(b->info());
    return out;
}

std::optional<PrimaryAdNetworkStandIn::BannerInfo> PrimaryAdNetworkStandIn::info(const BannerView* view) {
    // The cast gives null both for a null pointer and for a view of another class, so either
    // yields nullopt.
    if (auto* b = dynamic_cast<const Banner*>(view)) return b->info();
    return std::nullopt;
}

std::optional<PrimaryAdNetworkStandIn::AdInfo> PrimaryAdNetworkStandIn::info(const InterstitialAd* ad) {
    if (auto* a = dynamic_cast<const Interstitial*>(ad)) return a->info();
    return std::nullopt;
}

std::optional<PrimaryAdNetworkStandIn::AdInfo> PrimaryAdNetworkStandIn::info(const RewardedAd* ad) {
    if (auto* a = dynamic_cast<const Rewarded*>(ad)) return a->info();
    return std::nullopt;
}

}  // namespace ts::services
