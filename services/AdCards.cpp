#include "services/AdCards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/SceneObject.h"
#include "platform/Widgets.h"

namespace ts::services {

namespace {

constexpr int kBannerOrder = 100, kFullScreenOrder = 200;
const Color kInk{0.96f, 0.97f, 1, 1}, kSoftInk{0.75f, 0.8f, 0.9f, 1}, kGold{1, 0.8f, 0.2f, 1};
const Color kCardFace{0.1f, 0.13f, 0.22f, 1}, kBackdrop{0.02f, 0.03f, 0.07f, 1};
// The full-screen card's gap to the screen's edges, and its close control's to the card's.
constexpr float kCardMargin = 32, kCloseInset = 12;

Vec2 anchorOf(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return {0.5f, 1};
        case AdPosition::Bottom: return {0.5f, 0};
        case AdPosition::TopLeft: return {0, 1};
        case AdPosition::TopRight: return {1, 1};
        case AdPosition::BottomLeft: return {0, 0};
        case AdPosition::BottomRight: return {1, 0};
        case AdPosition::Center: return {0.5f, 0.5f};
    }
    return {0.5f, 0.5f};
}

// A widget between two anchors of its parent: `size` adds to their span (negative: a margin).
SceneObject& stretched(SceneObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                       Vec2 size) {
    SceneObject& o = createObject(name, &parent);
    auto& r = o.add<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.size = size;
    return o;
}

// A widget placed at `anchor` of its parent, its pivot there too, moved by `pos`.
SceneObject& widget(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    return stretched(parent, name, anchor, anchor, anchor, pos, size);
}

Image& image(SceneObject& o, const std::string& picture, Color colour) {
    auto& i = o.add<Image>();
    i.picture = picture;
    i.colour = colour;
    return i;
}

TextLabel& label(SceneObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& text,
                 float fontSize, Color colour) {
    auto& t = widget(parent, name, anchor, pos, size).add<TextLabel>();
    t.text = text;
    t.fontSize = fontSize;
    t.colour = colour;
    return t;
}

// The "Ad" mark every card carries.
void badge(SceneObject& card, Vec2 pos, float scale) {
    auto& b = widget(card, "AdBadge", {0, 1}, pos, {74 * scale, 40 * scale});
    image(b, "rounded", kGold);
    label(b, "AdBadgeText", {0.5f, 0.5f}, {0, 0}, {74 * scale, 40 * scale}, "Ad", 28 * scale, {0.1f, 0.08f, 0.02f, 1});
}

// Shown or put away; put away, it is left out of the dump with everything below it.
void put(SceneObject& o, bool shown) {
    o.setHiddenInHierarchy(!shown);
    o.setActive(shown);
}

// A root that survives scene loads and draws over the scenes' interface; made put away,
// so that nothing below it wakes before it first shows.
SceneObject& overlayRoot(const char* name, int order, bool modal) {
    SceneObject& o = createObject(name);
    put(o, false);
    auto& r = o.add<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    auto& ov = o.add<Overlay>();
    ov.order = order;
    ov.modal = modal;
    o.surviveLoads();
    return o;
}

}  // namespace

AdCards::AdCards(AdScreen& screen, PrimaryAdNetworkStandIn& primary, std::vector<HouseAd> ads)
    : screen_(screen), primary_(primary), ads_(std::move(ads)) {
    if (ads_.empty()) ads_.push_back({"Tight Spot", "Park it. Perfectly.", "ad_car", {0.2f, 0.5f, 0.9f, 1}});
    buildBanner(banner_, false, PrimaryAdNetworkStandIn::kName);
    buildBanner(rect_, true, PrimaryAdNetworkStandIn::kName);
    buildFullScreen();
}

const HouseAd& AdCards::nextAd() {
    const HouseAd& a = ads_[nextAd_ % ads_.size()];
    ++nextAd_;
    return a;
}

void AdCards::forget(const SceneObject& obj) {
    if (&obj == banners_) banners_ = nullptr, banner_ = {}, rect_ = {}, bannerVersion_ = ~0u;
    if (&obj == banner_.root) banner_ = {}, bannerVersion_ = ~0u;
    if (&obj == rect_.root) rect_ = {}, bannerVersion_ = ~0u;
    if (&obj == full_.root) full_ = {}, screenVersion_ = ~0u;
    // One of a card's widgets went on its own: the next show makes the card again.
    auto inside = [&obj](const SceneObject* root) {
        for (const SceneObject* p = obj.parent(); p; p = p->parent())
            if (p == root) return true;
        return false;
    };
    for (Banner* b : {&banner_, &rect_})
        if (b->root && &obj != b->root && inside(b->root))
            b->picture = nullptr, b->headline = b->line = nullptr, b->action = nullptr;
    if (full_.root && &obj != full_.root && inside(full_.root)) {
        if (!full_.root->destroyed()) destroy(*full_.root);
        full_ = {};
        screenVersion_ = ~0u;
    }
}

void AdCards::sync(double now) {
    if (primary_.bannerVersion() != bannerVersion_) syncBanners();
    if (screen_.version() != screenVersion_) syncFullScreen(now);
    if (full_.showing) tickFullScreen(now);
}

SceneObject& AdCards::bannerRoot() {
    if (!banners_) banners_ = &overlayRoot("AdBanners", kBannerOrder, false);
    return *banners_;
}

// A banner's card and its widgets, put away until its first view.
void AdCards::buildBanner(Banner& b, bool rect, const std::string& network) {
    SceneObject& parent = bannerRoot();
    Vec2 size = rect ? kRectSize : kBannerSize;
    SceneObject& card = createObject(rect ? "AdRect" : "AdBanner", &parent);
    put(card, false);
    auto& r = card.add<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {1, 1};
    r.size = size;
    image(card, "menu_card", kCardFace);
    b = Banner{};
    b.root = &card;
    b.rect = &r;
    if (!rect) {
        b.picture = &image(widget(card, "AdPicture", {0, 0.5f}, {56, 0}, {84, 84}), "", {});
        b.headline = &label(card, "AdHeadline", {0, 0.5f}, {130, 10}, {440, 50}, "", 34, kInk);
        b.line = &label(card, "AdLine", {0, 0.5f}, {130, -26}, {440, 34}, "", 22, kSoftInk);
        label(card, "AdNetwork", {1, 1}, {-10, -4}, {120, 24}, network, 16, kSoftInk);
        badge(card, {8, -8}, 0.7f);
    } else {
        b.picture = &image(widget(card, "AdPicture", {0.5f, 1}, {0, -40}, {300, 200}), "", {});
        b.headline = &label(card, "AdHeadline", {0.5f, 0.5f}, {0, -30}, {560, 60}, "", 44, kInk);
        b.line = &label(card, "AdLine", {0.5f, 0.5f}, {0, -84}, {560, 44}, "", 28, kSoftInk);
        auto& cta = widget(card, "AdAction", {0.5f, 0}, {0, 56}, {300, 70});
        b.action = &image(cta, "menu_button", {});
        label(cta, "AdActionText", {0.5f, 0.5f}, {0, 4}, {300, 70}, "Learn more", 30, kInk);
        label(card, "AdNetwork", {1, 0}, {-16, 10}, {220, 30}, network, 22, kSoftInk);
        badge(card, {14, -14}, 1);
    }
}

void AdCards::syncBanners() {
    bannerVersion_ = primary_.bannerVersion();
    for (bool rect : {false, true}) {
        Banner& b = rect ? rect_ : banner_;
        const BannerView* view = primary_.visibleBanner(rect ? AdSize::MediumRectangle : AdSize::Banner);
        if (!view) {
            if (b.root) b.root->setActive(false);
            continue;
        }
        auto info = PrimaryAdNetworkStandIn::info(view);
        if (!b.root || !b.picture) {
            // Gone, or one of its widgets gone: made again.
            if (b.root && !b.root->destroyed()) destroy(*b.root);
            buildBanner(b, rect, PrimaryAdNetworkStandIn::kName);
        }
        if (b.view != view) {
            // A new view: a new house ad on it.
            fillBanner(b);
            b.view = view;
        }
        Vec2 a = anchorOf(info->position);
        b.rect->anchorMin = b.rect->anchorMax = b.rect->pivot = a;
        // Once shown, the banners stay in the dump, switched off while hidden.
        put(bannerRoot(), true);
        b.root->setHiddenInHierarchy(false);
        b.root->setActive(true);
    }
}

// Each new view only changes what the card's widgets show.
void AdCards::fillBanner(Banner& b) {
    const HouseAd& ad = nextAd();
    b.picture->picture = ad.picture;
    b.picture->colour = ad.accent;
    b.headline->text = ad.headline;
    b.line->text = ad.line;
    if (b.action) b.action->colour = ad.accent;
}

void AdCards::syncFullScreen(double now) {
    screenVersion_ = screen_.version();
    if (full_.showing) putAwayFullScreen();
    if (const AdScreen::Card* card = screen_.card()) {
        if (!full_.root) buildFullScreen();
        fillFullScreen(*card, now);
        tickFullScreen(now);
    }
}

// Every widget any card uses; a show switches on the ones its card needs.
void AdCards::buildFullScreen() {
    // An opaque backdrop over the whole screen, banners included, that takes every tap
    // missing the card; the card fills it but for a margin, so it fits any screen shape.
    SceneObject& root = overlayRoot("AdFullScreen", kFullScreenOrder, true);
    image(root, "white", kBackdrop);
    full_ = FullScreen{};
    full_.root = &root;

    auto& card = stretched(root, "AdCard", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                           {-2 * kCardMargin, -2 * kCardMargin});
    image(card, "menu_card", kCardFace);
    card.add<Button>().addListener([this] { screen_.click(); });
    // The picture and its lines hang from the card's middle; the lines span the card.
    full_.glow = &widget(card, "AdGlow", {0.5f, 0.5f}, {0, 150}, {760, 420});
    full_.glowImage = &image(*full_.glow, "menu_glow", {});
    full_.picture = &image(widget(card, "AdPicture", {0.5f, 0.5f}, {0, 150}, {600, 400}), "", {});
    auto line = [&](const char* name, float y, float h, float fontSize, Color colour) {
        auto& t = stretched(card, name, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, y}, {-80, h}).add<TextLabel>();
        t.fontSize = fontSize;
        t.colour = colour;
        return &t;
    };
    full_.headline = line("AdHeadline", -120, 90, 72, kInk);
    full_.line = line("AdLine", -195, 60, 42, kSoftInk);
    full_.network = &label(card, "AdNetwork", {0, 0}, {40, 26}, {400, 40}, "", 28, kSoftInk);
    full_.network->align = TextLabel::Align::Left;
    badge(card, {24, -24}, 1.3f);

    full_.status = &label(card, "AdStatus", {1, 0}, {-40, 26}, {400, 40}, "", 28, kSoftInk);
    full_.status->align = TextLabel::Align::Right;
    // A rewarded video's progress: the bar's right anchor moves along the track as it plays.
    full_.track = &stretched(card, "AdTrack", {0, 0}, {1, 0}, {0.5f, 0}, {0, 83}, {-140, 14});
    image(*full_.track, "rounded", {1, 1, 1, 0.15f});
    auto& bar = stretched(*full_.track, "AdProgress", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    image(bar, "rounded", kGold);
    full_.progress = bar.get<UiRect>();

    // The close control, in the screen's top-right corner on the card; a rewarded
    // video's appears after its countdown.
    const Vec2 corner{-(kCardMargin + kCloseInset), -(kCardMargin + kCloseInset)}, disc{96, 96};
    auto& close = widget(root, "AdClose", {1, 1}, corner, disc);
    image(close, "menu_disc", {0.85f, 0.2f, 0.2f, 1});
    close.add<Button>().addListener([this] { screen_.close(lastNow_); });
    close.add<FirstFocus>();  // a key or pad lands on the close control, not on the ad
    label(close, "AdCloseText", {0.5f, 0.5f}, {0, 2}, disc, "X", 48, kInk);
    full_.close = &close;
    full_.countdown = &widget(root, "AdCloseIn", {1, 1}, corner, disc);
    image(*full_.countdown, "menu_disc", {0, 0, 0, 0.55f});
    full_.countdownText = &label(*full_.countdown, "AdCloseInText", {0.5f, 0.5f}, {0, 2}, disc, "", 44, kInk);
}

// The card's house ad and the parts its kind uses, set before it switches on, so each
// widget wakes once, in the state it shows.
void AdCards::fillFullScreen(const AdScreen::Card& c, double now) {
    const HouseAd& ad = nextAd();
    const bool rewarded = c.kind == AdScreen::Kind::Rewarded;
    full_.glowImage->colour = {ad.accent.r, ad.accent.g, ad.accent.b, 0.55f};
    full_.picture->picture = ad.picture;
    full_.picture->colour = ad.accent;
    full_.headline->text = ad.headline;
    full_.line->text = ad.line;
    full_.network->text = c.network;
    full_.status->text = rewarded ? "" : "Advertisement";
    put(*full_.track, rewarded);
    full_.progress->anchorMax.x = 0;
    full_.progressRect = rewarded ? full_.progress : nullptr;
    const bool countdown = c.closeAfter > 0, closable = screen_.closeIn(now) <= 1e-9;
    full_.close->setActive(closable);
    put(*full_.countdown, countdown);
    full_.countdown->setActive(countdown && !closable);
    full_.countdownText->text.clear();
    full_.closeIn = countdown ? full_.countdown : nullptr;
    full_.closeInText = countdown ? full_.countdownText : nullptr;
    full_.shownSeconds = -1;
    full_.showing = true;
    put(*full_.root, true);
}

void AdCards::putAwayFullScreen() {
    full_.showing = false;
    put(*full_.root, false);
}

void AdCards::tickFullScreen(double now) {
    lastNow_ = now;
    const AdScreen::Card* c = screen_.card();
    if (!c) return;
    double closeIn = screen_.closeIn(now);
    bool closable = closeIn <= 1e-9;
    if (full_.close->activeSelf() != closable) full_.close->setActive(closable);
    if (full_.closeIn && full_.closeIn->activeSelf() == closable) full_.closeIn->setActive(!closable);
    if (full_.progressRect && c->length > 0) {
        float done = float(std::clamp(screen_.elapsed(now) / c->length, 0.0, 1.0));
        full_.progressRect->anchorMax.x = done;
    }
    // Texts change once a second: the countdown to the close control, and to the reward.
    int closeSec = int(std::ceil(closeIn - 1e-9));
    int rewardSec = c->length > 0 ? std::max(0, int(std::ceil(c->length - screen_.elapsed(now) - 1e-9))) : 0;
    int shown = closeSec * 100000 + rewardSec;
    if (shown == full_.shownSeconds) return;
    full_.shownSeconds = shown;
    char text[48];
    if (!closable && full_.closeInText) {
        std::snprintf(text, sizeof text, "%d", closeSec);
        full_.closeInText->text = text;
    }
    if (c->kind == AdScreen::Kind::Rewarded && full_.status) {
        std::snprintf(text, sizeof text, "Reward in %d s", rewardSec);
        full_.status->text = text;
    }
}

}  // namespace ts::services
