/*
 * Holds at most one card with the time it was shown, and turns each way of finishing it into an
 * Ending. The closing calls and tick() share end(), which empties the slot and runs onChange
 * before it tells the card; dismiss() tells the card nothing.
 */
#include "services/AdScreen.h"

#include <algorithm>
#include <utility>

namespace ts::services {

double AdScreen::closeIn(double now) const {
    if (!card_) return 0;
    return std::max(0.0, shownAt_ + card_->closeAfter - now);
}

bool AdScreen::show(Card card, double now) {
    if (card_) return false;
    card_ = std::move(card);
    shownAt_ = now;
    ++version_;
    if (onChange) onChange();
    return true;
}

bool AdScreen::close(double now) {
    // A card shown at 10 with closeAfter 5 refuses at 14.9 and closes at 15; the 1e-9 absorbs
    // rounding in summed frame times.
    if (!card_ || closeIn(now) > 1e-9) return false;
    end(Ending::Closed);
    return true;
}

bool AdScreen::skip() {
    if (!card_) return false;
    end(Ending::Skipped);
    return true;
}

bool AdScreen::complete() {
    if (!card_ || !card_->completes) return false;
    end(Ending::Completed);
    return true;
}

bool AdScreen::interrupt() {
    if (!card_) return false;
    end(Ending::Interrupted);
    return true;
}

bool AdScreen::click() {
    if (!card_) return false;
    if (card_->clicked) card_->clicked();
    return true;
}

void AdScreen::tick(double now) {
    // A negative length leaves the card up until something else ends it.
    if (card_ && card_->length >= 0 && now + 1e-9 >= shownAt_ + card_->length) end(Ending::Completed);
}

void AdScreen::dismiss() {
    if (!card_) return;
    card_.reset();
    ++version_;
    if (onChange) onChange();
}

void AdScreen::end(Ending e) {
    // The card goes first: its ending may show the next one.
    auto ended = std::move(card_->ended);
    card_.reset();
    ++version_;
    if (onChange) onChange();
    if (ended) ended(e);
}

}  // namespace ts::services
