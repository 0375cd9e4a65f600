#pragma once
// The device's full-screen ad: at most one interstitial or rewarded video shows at a
// time, over everything, and takes all input while it does. The stand-in networks put
// their cards here; the player (or a script) closes, skips or completes them, and a
// card with a length ends by itself when it has run that long. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace ts::services {

class AdScreen {
public:
    enum class Kind { Interstitial, Rewarded };
    // How a card ended: closed with its close control, skipped, run to its end, or cut
    // off (the connection went while it played).
    enum class Ending { Closed, Skipped, Completed, Interrupted };

    struct Card {
        Kind kind = Kind::Interstitial;
        std::string network;  // shown on the card
        std::string unit;     // ad unit or placement
        double length = -1;   // seconds until it ends by itself; < 0: not until closed
        double closeAfter = 0;  // seconds before the close control appears
        bool completes = true;  // false: it cannot be run to a completion (a plain interstitial)
        std::function<void(Ending)> ended;  // called once
        std::function<void()> clicked;      // a tap on the card itself
    };

    bool showing() const { return card_.has_value(); }
    const Card* card() const { return card_ ? &*card_ : nullptr; }
    double shownAt() const { return shownAt_; }
    // Seconds until the close control appears (0 once it is there).
    double closeIn(double now) const;
    // Seconds the card has shown.
    double elapsed(double now) const { return card_ ? now - shownAt_ : 0; }

    // False when a card already shows.
    bool show(Card card, double now);
    // The close control: false while it has not appeared yet.
    bool close(double now);
    bool skip();
    // Runs the card to its end: false for a card that cannot complete.
    bool complete();
    bool click();
    // Ends a card whose length has run out.
    void tick(double now);
    bool interrupt();
    // Removes the card without an ending (its ad was destroyed).
    void dismiss();
    // Changes each time a card shows or goes, for whoever draws it; onChange runs then.
    unsigned version() const { return version_; }
    std::function<void()> onChange;

private:
    void end(Ending e);
    std::optional<Card> card_;
    double shownAt_ = 0;
    unsigned version_ = 0;
};

}  // namespace ts::services
