/*
 * Computes the menu pictures texel by texel from distance formulas, with no image files involved.
 * Registration ties each fixed name, plus the open-ended family of attribute cards, to one drawing
 * function. That function walks a square texture, asks for the colour at each texel's centre and
 * stores it as four bytes. The colour is picked by name: shapes are measured as distances,
 * negative inside, turned into soft coverage and blended over each other from back to front.
 * Blending also blends alpha, so the outline's alpha is often put back as a last step.
 */
#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/pictures/Pictures.h"
#include "content/ui/Theme.h"
#include "platform/Pictures.h"
#include "platform/Shapes.h"

namespace ts::content {
namespace {

using pictures::Pixels;

// Colours written with three values are opaque, since a defaults to 1.
struct Rgba {
    float r, g, b, a = 1;
};
Rgba mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba grey(float v, float a = 1) { return {v, v, v, a}; }

using namespace shapes;
namespace theme = ui::theme;

// A point of a picture: x scaled by the aspect it is shown at, y in -1..1 up.
struct At {
    float x, y, e;  // e: about one texel
    float aspect;
};

// A raised face over a darker lip: how much of `d`'s shape is the face.
struct Raised {
    float alpha, face, gloss, height;  // height: 0 at the bottom of the face, 1 at its top
};
// The face has the outline's width but is shorter and shifted up: it spans y -0.77..0.97 against
// -0.97..0.97 for the whole. The top edges therefore meet and a lip 0.2 high shows only at the
// bottom. The height divisor 1.74 is the face's span, so change these numbers together.
Raised raised(const At& p, float radius) {
    float hx = p.aspect * 0.985f;
    float full = roundBox(p.x, p.y, hx, 0.97f, radius);
    float face = roundBox(p.x, p.y - 0.1f, hx, 0.87f, radius * 0.92f);
    float gloss = roundBox(p.x, p.y - 0.52f, hx - 0.12f, 0.32f, radius * 0.5f);
    return {cover(full, p.e), cover(face, p.e), cover(gloss + 0.1f, 0.35f) * 0.8f,
            std::clamp((p.y + 0.77f) / 1.74f, 0.0f, 1.0f)};
}
// Colours a raised shape: face from `bottom` to `top`, lip `lip`, a soft gloss.
Rgba shadeRaised(const Raised& s, Rgba top, Rgba bottom, Rgba lip) {
    Rgba face = mix(bottom, top, s.height);
    face = mix(face, mix(face, grey(1), 0.18f), s.gloss);
    Rgba c = mix(lip, face, s.face);
    // The mixes above work on opaque colours, so the shape's soft edge has to be put into alpha
    // here.
    c.a = s.alpha;
    return c;
}

// Padlock centred at (cx, cy), `k` its scale: shackle and body, and the keyhole.
void padlock(float x, float y, float cx, float cy, float k, float& body, float& hole) {
    // Works in the lock's own units; body and hole are multiplied by k at the end, so the
    // distances are in the caller's units again and its edge softness e still fits.
    float u = (x - cx) / k, v = (y - cy) / k;
    // A ring of radius 0.3, cut by max to the half above v = 0.12. The legs carry on from its two
    // ends down to -0.1, which is inside the box, whose top is at 0.02, so no gap shows.
    float arc = std::max(std::abs(std::hypot(u, v - 0.12f) - 0.3f) - 0.08f, -(v - 0.12f));
    float legs = std::min(segment(u, v, -0.3f, 0.12f, -0.3f, -0.1f), segment(u, v, 0.3f, 0.12f, 0.3f, -0.1f)) - 0.08f;
    float box = roundBox(u, v + 0.32f, 0.47f, 0.34f, 0.1f);
    body = std::min({arc, legs, box}) * k;
    hole = std::min(std::hypot(u, v + 0.26f) - 0.09f, std::max(std::abs(u) - 0.04f, std::abs(v + 0.4f) - 0.13f)) * k;
}

Rgba coin(float x, float y, float cx, float cy, float r, float e, Rgba under) {
    float d = std::hypot(x - cx, y - cy);
    float disc = cover(d - r, e), rim = cover(std::abs(d - r * 0.74f) - r * 0.08f, e);
    Rgba gold{1, 0.83f, 0.2f}, dark{0.8f, 0.52f, 0.05f};
    Rgba c = mix(gold, dark, rim);
    c = mix(c, mix(c, grey(1), 0.4f), cover(std::hypot(x - cx + r * 0.3f, y - cy - r * 0.35f) - r * 0.22f, e * 2));
    Rgba out = mix(under, c, disc);
    // Keeps the coin opaque where it covers something transparent, and leaves the alpha of what
    // lies under it elsewhere.
    out.a = std::max(under.a, disc);
    return out;
}

// In the order of the values in the picture's name, which is also the order of the rows from the
// top.
const Rgba kFill[4] = {{1, 0.45f, 0.3f}, {1, 0.78f, 0.25f}, {0.35f, 0.85f, 0.45f}, {0.35f, 0.65f, 1}};

Rgba attributeCard(const At& p, const int (&values)[4]) {
    float full = roundBox(p.x, p.y, p.aspect * 0.99f, 0.99f, theme::kAttributeCardRadius);
    float a = cover(full, p.e);
    float border = cover(std::abs(full + 0.025f) - 0.02f, p.e);
    Rgba c = mix(Rgba{0.06f, 0.09f, 0.17f, 0.9f}, Rgba{0.3f, 0.45f, 0.75f, 1}, border);
    // Rows from the top: a label (written over the card) and below it a bar.
    const float barHalf = 0.065f, left = -0.72f, width = 1.44f;
    for (int i = 0; i < 4; ++i) {
        // Bar centres fall at 0.54, 0.08, -0.38 and -0.84; the space above each is left for its
        // label.
        float yb = 0.54f - 0.46f * float(i);
        float track = roundBox(p.x, p.y - yb, width * 0.5f, barHalf, barHalf);
        c = mix(c, Rgba{0.16f, 0.2f, 0.3f, 1}, cover(track, p.e));
        // The parser does not limit the numbers, so the range is enforced here: 150 draws a full
        // bar, and -5 draws none.
        float t = std::clamp(float(values[i]) / 100.0f, 0.0f, 1.0f);
        // Without this, the minimum length below would show a dot for zero.
        if (t <= 0) continue;
        // A fill shorter than its own rounded ends would lose its shape, so values under about 9
        // all draw as the same dot. A value of 50 gives half = 0.36, a fill from -0.72 to 0.
        float half = std::max(width * 0.5f * t, barHalf);
        float fill = roundBox(p.x - (left + half), p.y - yb, half, barHalf, barHalf);
        // The shading runs along the whole track, not the fill, so a longer bar reaches a brighter
        // colour.
        Rgba k = mix(mix(kFill[i], grey(0), 0.25f), kFill[i], std::clamp((p.x - left) / width, 0.0f, 1.0f));
        c = mix(c, k, cover(fill, p.e));
    }
    c.a *= a;
    return c;
}

// One picture's colour at a point. `name` is known to be a menu picture.
Rgba shade(std::string_view name, float u, float v, float e) {
    // The texture is square but shown stretched, so x is widened to make corners and circles look
    // right on screen. A texel then covers more in x than in y, and e grows with the aspect: at 3
    // it becomes 2.4 times as large.
    auto at = [&](float aspect) { return At{u * aspect, v, e * std::max(1.0f, aspect) * 0.8f, aspect}; };
    if (name == "menu_button") {
        Raised s = raised(at(3), theme::kRaisedButtonRadius);
        return shadeRaised(s, grey(1), grey(0.84f), grey(0.58f));
    }
    if (name == "menu_ring") {
        At p = at(3);
        float box = roundBox(p.x, p.y, p.aspect * 0.96f, 0.92f, theme::kRingRadius);
        // Adding 0.07 before taking the absolute value moves the band inwards: it covers distances
        // 0 to 0.14 inside the outline.
        return grey(1, cover(std::abs(box + 0.07f) - 0.07f, p.e));
    }
    if (name == "menu_card") {
        At p = at(1.6f);
        float full = roundBox(p.x, p.y, p.aspect * 0.99f, 0.99f, theme::kMenuCardRadius);
        float border = cover(std::abs(full + 0.02f) - 0.016f, p.e);
        Rgba face = grey(0.72f + 0.08f * (v + 1) * 0.5f);
        Rgba c = mix(face, grey(1), border);
        c.a = cover(full, p.e);
        return c;
    }
    if (name == "menu_disc") {
        float len = std::hypot(u, v);
        // The face is smaller than the disc and set 0.07 higher, which leaves a rim of 0.18 at the
        // bottom and 0.04 at the top.
        float face = std::hypot(u, v - 0.07f) - 0.86f;
        Rgba c = mix(grey(0.6f), grey(0.86f + 0.14f * (v + 1) * 0.5f), cover(face, e));
        c.a = cover(len - 0.97f, e);
        return c;
    }
    // The themes' colours: "" (city), then "_park", "_harbour", "_snow" and "_night".
    struct Look { Rgba top, bottom, glow; };
    // Takes what follows the picture's base name; a suffix that matches none of the four keeps the
    // city colours.
    auto lookOf = [](std::string_view theme) {
        Look look{{0.1f, 0.18f, 0.34f}, {0.03f, 0.05f, 0.11f}, {0.07f, 0.11f, 0.18f}};
        if (theme == "_park") look = {{0.09f, 0.3f, 0.16f}, {0.02f, 0.08f, 0.04f}, {0.1f, 0.16f, 0.06f}};
        if (theme == "_harbour") look = {{0.04f, 0.27f, 0.34f}, {0.01f, 0.06f, 0.1f}, {0.05f, 0.14f, 0.16f}};
        if (theme == "_snow") look = {{0.3f, 0.4f, 0.52f}, {0.09f, 0.13f, 0.2f}, {0.16f, 0.18f, 0.2f}};
        if (theme == "_night") look = {{0.12f, 0.07f, 0.22f}, {0.01f, 0.01f, 0.04f}, {0.1f, 0.06f, 0.16f}};
        return look;
    };
    if (name.rfind("menu_veil", 0) == 0) {
        // The theme's dark colour over the top and the bottom, where the title and the
        // small buttons sit, and clear in the middle band, where the world behind shows.
        const Look look = lookOf(name.substr(9));
        // Also works with b below a, as for the bottom: v = -0.35 gives 0 and v = -1 gives 1.
        auto ramp = [](float a, float b, float x) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); };
        float top = ramp(0.25f, 0.95f, v), bottom = ramp(-0.35f, -1.0f, v);
        float a = std::max(0.88f * top * top * (3 - 2 * top), 0.8f * bottom * bottom * (3 - 2 * bottom));
        Rgba c = mix(look.bottom, look.top, 0.3f);
        // The middle band, v from -0.35 to 0.25, has no ramp at all; this floor leaves a faint
        // tint there.
        c.a = std::max(a, 0.12f);
        return c;
    }
    if (name.rfind("menu_bg", 0) == 0) {
        // The backdrop in the theme's colours; each keeps white text readable.
        const Look look = lookOf(name.substr(7));
        Rgba c = mix(look.bottom, look.top, (v + 1) * 0.5f);
        float glow = std::max(0.0f, 1 - std::hypot(u * 0.8f, v - 0.55f) / 1.3f);
        glow *= glow;
        c = {c.r + look.glow.r * glow, c.g + look.glow.g * glow, c.b + look.glow.b * glow, 1};
        // fmod keeps the sign of its first argument, so 10 is added to keep it positive; u + 0.6v
        // goes down to -1.6, and the stripes would otherwise change where it crosses zero.
        float stripe = std::fmod(u + v * 0.6f + 10.0f, 0.5f) < 0.25f ? 0.012f : 0.0f;
        if (name == "menu_bg_harbour")  // long swells instead of stripes
            stripe = std::fmod(v * 6 + 0.15f * std::sin(u * 9) + 10.0f, 1.0f) < 0.5f ? 0.015f : 0.0f;
        if (name == "menu_bg_snow" || name == "menu_bg_night") {
            // Flakes or stars: sparse small dots.
            float gx = std::floor((u + 1) * 9), gy = std::floor((v + 1) * 5);
            // A pseudo-random number per cell of an 18 by 10 grid, the same on every draw. It may
            // be negative, hence the abs below.
            float h = std::fmod(std::sin(gx * 12.9898f + gy * 78.233f) * 43758.5453f, 1.0f);
            // Offsets from the cell's centre. Cells are 1.8 times as tall as wide in u and v, so
            // scaling fy by that makes the dot round there; its radius of 0.1 keeps it clear of
            // the cell's borders.
            float fx = (u + 1) * 9 - gx - 0.5f, fy = (v + 1) * 5 - gy - 0.5f;
            if (std::abs(h) > 0.6f) stripe = 0.35f * cover(std::hypot(fx, fy * 1.8f) - 0.1f, 0.06f);
        }
        return {c.r + stripe, c.g + stripe, c.b + stripe, 1};
    }
    if (name == "menu_dim") return {0.01f, 0.02f, 0.05f, 0.72f};

    if (name == "menu_glow") {
        float t = std::max(0.0f, 1 - std::hypot(u, v));
        return grey(1, t * t * (3 - 2 * t));
    }
    if (name == "button_buy" || name == "button_next") {
        At p = at(3.2f);
        Raised s = raised(p, theme::kRaisedButtonRadius);
        bool buy = name == "button_buy";
        Rgba c = buy ? shadeRaised(s, {0.36f, 0.84f, 0.4f}, {0.18f, 0.62f, 0.26f}, {0.08f, 0.38f, 0.14f})
                     : shadeRaised(s, {0.32f, 0.64f, 1}, {0.16f, 0.44f, 0.9f}, {0.08f, 0.24f, 0.58f});
        float cx = -p.aspect + 0.95f, cy = 0.08f;
        if (buy) return coin(p.x, p.y, cx, cy, 0.5f, p.e, c);
        // Two strokes that share the point (cx - 0.1, cy - 0.28), so the tick has no break at its
        // corner.
        float check = std::min(segment(p.x, p.y, cx - 0.38f, cy + 0.02f, cx - 0.1f, cy - 0.28f),
                               segment(p.x, p.y, cx - 0.1f, cy - 0.28f, cx + 0.4f, cy + 0.34f)) -
                      0.11f;
        Rgba out = mix(c, grey(1), cover(check, p.e));
        out.a = c.a;
        return out;
    }
    if (name == "lock") {
        float disc = cover(std::hypot(u, v) - 0.95f, e);
        float body = 0, hole = 0;
        padlock(u, v, 0, 0.05f, 1, body, hole);
        // Alpha is left to the mixes here: the backing disc stays at 0.6 while the padlock over it
        // becomes opaque.
        Rgba c{0.02f, 0.03f, 0.08f, 0.6f * disc};
        Rgba gold = mix(Rgba{0.85f, 0.58f, 0.1f}, Rgba{1, 0.86f, 0.3f}, std::clamp((v + 0.7f) / 1.2f, 0.0f, 1.0f));
        float b = cover(body, e);
        c = mix(c, gold, b);
        c = mix(c, Rgba{0.25f, 0.15f, 0.02f, 1}, cover(hole, e) * b);
        return c;
    }
    if (name == "level_locked" || name == "level_open" || name == "level_next") {
        At p = at(1);
        Raised s = raised(p, theme::kLevelTileRadius);
        if (name == "level_open")
            return shadeRaised(s, {0.34f, 0.64f, 1}, {0.18f, 0.45f, 0.9f}, {0.09f, 0.26f, 0.6f});
        if (name == "level_next") {
            Rgba c = shadeRaised(s, {1, 0.88f, 0.32f}, {1, 0.64f, 0.1f}, {0.76f, 0.4f, 0.04f});
            // Repeats the outline that raised() uses at aspect 1, so the white line follows the
            // tile's edge, 0.01 to 0.07 inside it. Change both together.
            float edge = roundBox(p.x, p.y, 0.985f, 0.97f, theme::kLevelTileRadius);
            Rgba out = mix(c, grey(1), cover(std::abs(edge + 0.04f) - 0.03f, p.e));
            out.a = c.a;
            return out;
        }
        Rgba c = shadeRaised(s, {0.4f, 0.46f, 0.58f}, {0.32f, 0.37f, 0.48f}, {0.2f, 0.23f, 0.32f});
        float body = 0, hole = 0;
        padlock(p.x, p.y, 0, 0.12f, 0.55f, body, hole);
        // The keyhole is cut out of the lock, so the tile's own colour shows through it.
        float b = cover(body, p.e) * (1 - cover(hole, p.e));
        Rgba out = mix(c, Rgba{0.72f, 0.77f, 0.86f}, b);
        out.a = c.a;
        return out;
    }
    int values[4];
    // Reached by names no branch above took. One that does not parse as a card gives a fully
    // transparent picture.
    if (parseAttributes(name, values)) return attributeCard(at(0.9f), values);
    return grey(1, 0);
}

// Draws a menu picture; `name` is one of them.
void menuPicture(std::string_view name, Pixels& out, int size) {
    out.resize(size, size);
    // The picture spans 2 units, from -1 to 1, so this is one texel's width.
    float e = 2.0f / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at texel centres, and flips v because row 0 is the top. With size 4, the
            // first texel is at u = -0.75, v = 0.75.
            float u = (float(x) + 0.5f) / float(size) * 2 - 1, v = 1 - (float(y) + 0.5f) / float(size) * 2;
            Rgba c = shade(name, u, v, e);
            // Adding 0.5 rounds to the nearest byte, and the clamp comes first because glow and
            // stripes can push a channel past 1.
            auto b = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
            uint8_t* p = out.at(x, y);
            p[0] = b(c.r);
            p[1] = b(c.g);
            p[2] = b(c.b);
            p[3] = b(c.a);
        }
}

}  // namespace

// Strict about the form: exactly four integers with single commas, no spaces and nothing after the
// last. "attributes:60,45,70,55" passes. On false, values may already be partly written, so use
// them only after true.
bool parseAttributes(std::string_view name, int (&values)[4]) {
    constexpr std::string_view prefix = "attributes:";
    if (name.substr(0, prefix.size()) != prefix) return false;
    const char* p = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    for (int i = 0; i < 4; ++i) {
        auto [next, ec] = std::from_chars(p, end, values[i]);
        // A number too large for int also ends here, as from_chars reports it as an error.
        if (ec != std::errc{} || next == p) return false;
        p = next;
        if (i < 3) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    return p == end;
}

void registerMenuPictures() {
    // Each name needs its own branch in shade(). The lambdas keep only the pointer, which stays
    // valid because the names are string literals.
    for (const char* name : {"menu_button", "menu_ring", "menu_card", "menu_disc", "menu_bg", "menu_bg_park",
                             "menu_bg_harbour", "menu_bg_snow", "menu_bg_night", "menu_veil", "menu_veil_park", "menu_veil_harbour", "menu_veil_snow",
                             "menu_veil_night", "menu_dim", "menu_glow",
                             "button_buy", "button_next", "lock", "level_locked", "level_open", "level_next"})
        pictures::addPicture(name, [name](Pixels& out, int size) { menuPicture(name, out, size); });
    // Cards cannot be listed in advance, so they are recognised by parsing the name; the numbers
    // read here are dropped and parsed again while drawing.
    pictures::addPictureFamily({[](std::string_view name) {
                                    int values[4];
                                    return parseAttributes(name, values);
                                },
                                menuPicture});
}

}  // namespace ts::content
