/*
 * Serves ads by placement id, with one ready flag per placement standing for its loaded ad. The
 * order is initialize, load, show, and each step counts only once the worker has delivered its
 * success: initialize sets initialised_, load sets ready, show clears it and puts a card on the
 * AdScreen. Requests are checked at once on the caller's thread, but even a refusal reaches the
 * listener later, through the clock. The scheduled jobs share ownership of the listener, so it
 * lives until its report is made.
 */
#include "services/SecondaryAdNetworkStandIn.h"

namespace ts::services {

SecondaryAdNetworkStandIn::SecondaryAdNetworkStandIn(EventClock& clock, const StandInSettings& settings,
                                                     AdScreen& screen, std::vector<PlacementInfo> placements)
    : clock_(clock), settings_(settings), screen_(screen) {
    // Held by pointer because a Placement contains an atomic and cannot be moved, and because
    // load's jobs keep its address. The list is filled here only, so those addresses hold for the
    // network's lifetime.
    for (auto& p : placements) placements_.push_back(std::make_unique<Placement>(std::move(p)));
}

void SecondaryAdNetworkStandIn::schedule(std::function<void()> fn) {
    clock_.schedule(worker_, settings_.latency, std::move(fn));
}

// Exact match on the id; with duplicate ids the first placement is the one used.
SecondaryAdNetworkStandIn::Placement* SecondaryAdNetworkStandIn::find(const std::string& id) {
    for (auto& p : placements_)
        if (p->info.id == id) return p.get();
    return nullptr;
}

const SecondaryAdNetworkStandIn::Placement* SecondaryAdNetworkStandIn::find(const std::string& id) const {
    return const_cast<SecondaryAdNetworkStandIn*>(this)->find(id);
}

bool SecondaryAdNetworkStandIn::ready(const std::string& placementId) const {
    const Placement* p = find(placementId);
    return p && p->ready;
}

void SecondaryAdNetworkStandIn::initialize(const std::string& gameId, bool testMode,
                                           std::shared_ptr<SecondaryInitListener> listener) {
    // A second call is ignored and its listener hears nothing. started_ is set even when the start
    // then fails, so a failed start is final and later loads are refused with Initialize.
    if (started_) return;  // once per process
    started_ = true;
    testMode_ = testMode;
    if (settings_.failSecondaryInit || gameId.empty()) {
        std::string why = gameId.empty() ? "no game id given" : "the game id " + gameId + " was not accepted";
        schedule([listener, why] {
            if (listener) listener->OnSecondaryInitFailed(SecondaryInitError::InternalError, why);
        });
        return;
    }
    schedule([this, listener] {
        // Set before the listener is told, so isInitialized() already answers true inside its
        // callback.
        initialised_ = true;
        if (listener) listener->OnSecondaryInitComplete();
    });
}

void SecondaryAdNetworkStandIn::load(const std::string& placementId, std::shared_ptr<SecondaryLoadListener> listener) {
    // The outer lambda borrows the arguments because it is used only during this call; the
    // scheduled one copies them, since it runs after load has returned.
    auto failed = [&](SecondaryLoadError e, std::string why) {
        schedule([listener, placementId, e, why] {
            if (listener) listener->OnSecondaryAdFailedToLoad(placementId, e, why);
        });
    };
    if (!initialised_) return failed(SecondaryLoadError::Initialize, "the network is not initialised");
    Placement* p = find(placementId);
    if (!p) return failed(SecondaryLoadError::InvalidArgument, "no placement named '" + placementId + "'");
    // Tested last, so a load refused for a missing start or an unknown placement uses up no turn
    // of the fill sequence. No fill leaves the ready flag as it was, so an ad loaded earlier can
    // still be shown.
    if (!loadSucceeds(settings_.fill, loads_++)) return failed(SecondaryLoadError::NoFill, "no ad to show");
    schedule([p, listener, placementId] {
        p->ready = true;
        if (listener) listener->OnSecondaryAdLoaded(placementId);
    });
}

void SecondaryAdNetworkStandIn::show(const std::string& placementId, std::shared_ptr<SecondaryShowListener> listener) {
    auto failed = [&](SecondaryShowError e, std::string why) {
        schedule([listener, placementId, e, why] {
            if (listener) listener->OnSecondaryShowFailure(placementId, e, why);
        });
    };
    Placement* p = find(placementId);
    // The forced fault comes before the other checks, so it is reported even for an unknown
    // placement. None of the refusals touches ready, and a placement refused here keeps its ad.
    if (settings_.failShow) return failed(SecondaryShowError::VideoPlayerError, "the video could not be played");
    if (!initialised_) return failed(SecondaryShowError::NotInitialized, "the network is not initialised");
    if (!p) return failed(SecondaryShowError::InvalidArgument, "no placement named '" + placementId + "'");
    if (!p->ready) return failed(SecondaryShowError::NotReady, "placement '" + placementId + "' is not ready");
    if (screen_.showing()) return failed(SecondaryShowError::AlreadyShowing, "another ad is showing");
    // One load pays for one show; the placement has to be loaded again before the next.
    p->ready = false;
    bool rewarded = p->info.kind == PlacementKind::Rewarded;
    AdScreen::Card card;
    card.kind = rewarded ? AdScreen::Kind::Rewarded : AdScreen::Kind::Interstitial;
    card.network = kName;
    card.unit = placementId;
    // A rewarded video always has its own length. Another video ends by itself only with
    // autoClose, and gets -1 otherwise.
    card.length = rewarded ? settings_.videoLength : settings_.autoClose ? settings_.length : -1;
    card.closeAfter = rewarded ? settings_.closeCountdown : 0;
    // The placement stops showing at once, but the listener gets the result one latency later. An
    // ending that is neither Completed nor Interrupted is reported as Skipped.
    card.ended = [this, listener, placementId](AdScreen::Ending e) {
        showing_.clear();
        auto result = e == AdScreen::Ending::Completed     ? SecondaryShowResult::Completed
                    : e == AdScreen::Ending::Interrupted ? SecondaryShowResult::Unknown
                                                         : SecondaryShowResult::Skipped;
        schedule([listener, placementId, result] {
            if (listener) listener->OnSecondaryShowComplete(placementId, result);
        });
    };
    // A click is only reported: it neither ends the card nor changes showing_.
    card.clicked = [this, listener, placementId] {
        schedule([listener, placementId] {
            if (listener) listener->OnSecondaryShowClick(placementId);
        });
    };
    // The placement is named only if the screen took the card, so showing() does not claim a card
    // that is not up.
    if (screen_.show(std::move(card), clock_.now())) showing_ = placementId;
    schedule([listener, placementId] {
        if (listener) listener->OnSecondaryShowStart(placementId);
    });
}

}  // namespace ts::services
