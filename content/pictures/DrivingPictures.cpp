/*
 * Draws the driving screen's icons and panels as formulas, so each comes out at whatever square
 * size is asked for. For each pixel centre, drawPicture finds u and v, then picks a branch by
 * name: plain shapes give an alpha and a grey shade, and other names go on to gamePicture for a
 * colour. Shapes are distances, negative inside: min joins two, max intersects them, and max with
 * a negated one cuts it out. cover turns a distance into coverage with a soft edge.
 * registerDrivingPictures lists the names under which the drawings can be requested.
 */
#include "content/pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/ui/Theme.h"
#include "platform/Pictures.h"
#include "platform/Shapes.h"

namespace ts::content {
namespace {

using pictures::Pixels;

// Clamps before converting, because the colour sums above it may leave 0..1 and a float outside a
// byte's range must not be cast to one. Adding 0.5 rounds to nearest: 0.5 becomes 128.
void put(uint8_t* p, float r, float g, float b, float a = 1) {
    auto c = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = c(r);
    p[1] = c(g);
    p[2] = c(b);
    p[3] = c(a);
}

namespace theme = ui::theme;
using shapes::cover;
using shapes::segment;
using shapes::roundBox;
// Triangle pointing along +u (tip at u = 1), as a distance.
float arrowHead(float u, float v) { return std::max(std::abs(v) * 1.1f + u * 0.9f - 0.75f, -u - 0.35f); }

// Linear mix: t = 0 gives a and t = 1 gives b. t is not clamped, so callers pass coverages or
// shares in 0..1.
struct Rgb { float r, g, b; };
Rgb mixRgb(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The driving scene's coloured pictures. u, v in -1..1 (y up); px one pixel in those units.
void gamePicture(std::string_view name, float u, float v, float px, float& a, float& r, float& g, float& b) {
    float len = std::hypot(u, v);
    // drawPicture passes 1/s as px while neighbouring samples lie 2/s apart, so doubling it gives
    // an edge one sample wide: 0.0156 at size 128.
    float e = px * 2;
    // White stays for a branch that never calls set, such as arrow_down, which leaves its colour
    // to the tint.
    Rgb c{1, 1, 1};
    auto set = [&](Rgb k) { c = k; };
    if (name == "star" || name == "star_empty") {
        // Five-pointed star, point up: gold when earned, a pale outline when not.
        float ang = std::atan2(v, u) - 1.5707963f;
        // k peaks at 1 in five directions 72 degrees apart, the first straight up thanks to the
        // quarter turn taken off the angle. Squaring it narrows the points; the outline's radius
        // runs from 0.42 in the notches to 0.95 at the tips.
        float k = 0.5f + 0.5f * std::cos(5 * ang);
        float edge = len - (0.42f + 0.53f * k * k);
        a = cover(edge, e);
        if (name == "star") {
            // Despite its name, rim is 1 in the interior, more than about 0.09 inside the outline,
            // and 0 along the border. The first colour of the mix is therefore the border and the
            // second the fill.
            float rim = cover(-(edge + 0.09f), e);
            set(mixRgb({0.85f, 0.55f, 0.05f}, {1.0f, 0.82f, 0.2f}, rim));
        } else {
            float rim = cover(-(edge + 0.09f), e);
            set(mixRgb({0.55f, 0.57f, 0.62f}, {0.82f, 0.84f, 0.88f}, rim));
        }
    } else if (name == "coin") {
        // Gold disc, a darker rim and a raised centre mark.
        a = cover(len - 0.95f, e);
        float rim = cover(std::abs(len - 0.78f) - 0.05f, e);
        float mark = cover(std::max(std::abs(u) - 0.12f, std::abs(v) - 0.45f), e);
        Rgb gold{0.98f, 0.78f, 0.18f}, dark{0.78f, 0.52f, 0.05f};
        set(mixRgb(mixRgb(gold, dark, rim), dark, mark * 0.8f));
        // Brightens the top and darkens the bottom, leaning slightly right. Red can pass 1 here
        // (0.98 plus nearly 0.15), which put clamps.
        float shine = std::clamp(0.15f * (v + u * 0.3f), -0.1f, 0.15f);
        c = {c.r + shine, c.g + shine, c.b + shine};
    } else if (name == "crash" || name == "crashed") {
        // A jagged burst; "crashed" is the big red one with a white heart.
        float ang = std::atan2(v, u);
        // The absolute cosine repeats every 40 degrees, giving nine spikes between radius 0.62 and
        // 0.92. Nine periods fill the circle exactly, so no seam shows where atan2 jumps from pi
        // to -pi; another factor must keep that property.
        float spikes = 0.62f + 0.3f * std::abs(std::cos(ang * 4.5f));
        float burst = len - spikes;
        if (name == "crash") {
            a = cover(burst, e);
            // Scaling the spiky radius, rather than subtracting from it, keeps the inner patch the
            // same jagged shape at 55 percent of the size.
            float inner = cover(len - spikes * 0.55f, e);
            set(mixRgb({0.95f, 0.35f, 0.1f}, {1, 0.85f, 0.2f}, inner));
        } else {
            a = cover(burst, e);
            float edge = cover(-(burst + 0.08f), e);
            float heart = cover(len - spikes * 0.45f, e);
            set(mixRgb(mixRgb({0.55f, 0.05f, 0.05f}, {0.9f, 0.12f, 0.1f}, edge), {1, 0.95f, 0.85f}, heart * 0.9f));
        }
    } else if (name == "settings") {
        // A cog on a dark round button.
        float ang = std::atan2(v, u);
        // The cosine is positive in eight sectors, so eight teeth reach 0.74 and the gaps stay at
        // 0.62. The radius jumps between them, so only the round edges are softened, not the
        // flanks.
        float teeth = 0.62f + 0.12f * (std::cos(ang * 8) > 0 ? 1.0f : 0.0f);
        float cog = cover(len - teeth, e) * (1 - cover(len - 0.24f, e));
        a = cover(len - 0.98f, e);
        set(mixRgb({0.12f, 0.14f, 0.18f}, {1, 1, 1}, cog));
        // The button lets 15 percent through, but the maximum keeps the cog fully opaque on top of
        // it.
        a = std::max(a * 0.85f, cog);
    } else if (name == "mirrorframe") {
        // A dark rounded frame with a thin light edge; the views sit inside.
        float outer = roundBox(u, v, 1, 1, 0.3f);
        a = cover(outer, e);
        float edge = cover(std::abs(outer + 0.05f) - 0.03f, e);
        set(mixRgb({0.08f, 0.09f, 0.1f}, {0.75f, 0.78f, 0.82f}, edge));
    } else if (name == "gear_drive" || name == "gear_reverse") {
        // The lever's plate, twice as tall as wide: R at the top, D at the bottom, the
        // letter of the gear it is in lit. The knob rides in a slot drawn over the middle.
        const bool drive = name == "gear_drive";
        // The picture is square but meant to be shown half as wide as it is tall. The letters are
        // laid out in x so that they look right after that squeeze, while the plate uses x * 2,
        // which is u again, to fill the picture.
        const float x = u * 0.5f;  // the plate's own proportions: x and v in one unit
        float plate = roundBox(x * 2, v, 1, 1, 0.28f);
        a = cover(plate, e) * 0.82f;
        Rgb base = mixRgb({0.1f, 0.11f, 0.14f}, {0.2f, 0.22f, 0.27f}, (v + 1) * 0.5f);
        float edge = cover(std::abs(plate + 0.03f) - 0.02f, e);
        set(mixRgb(base, {0.55f, 0.58f, 0.64f}, edge));
        // Letters about a sixth of the plate high, drawn with the shapes of a 0.2 box.
        const float k = 0.6f;
        // Distance to the letter's centre lines, without stroke width. The bowl is a circle whose
        // left part gets 1 added, which pushes it out of reach of the stroke and leaves the right
        // half.
        auto letterR = [&](float lu, float lv) {
            return std::min({segment(lu, lv, -0.12f, -0.2f, -0.12f, 0.2f),
                             std::abs(std::hypot(lu + 0.02f, lv - 0.08f) - 0.12f) + (lu < -0.02f ? 1.0f : 0.0f),
                             segment(lu, lv, -0.02f, -0.02f, 0.14f, -0.2f)});
        };
        auto letterD = [&](float lu, float lv) {
            return std::min(segment(lu, lv, -0.12f, -0.2f, -0.12f, 0.2f),
                            std::abs(std::hypot(lu + 0.12f, lv) - 0.2f) + (lu < -0.12f ? 1.0f : 0.0f));
        };
        // Dividing by k shrinks the letter and multiplying the result by k returns the distance to
        // plate units, so the stroke stays 0.035 whatever k is. R is centred at v = 0.78, and its
        // lines run from 0.66 to 0.90. This r is a local coverage that hides the output parameter
        // until the branch ends.
        float r = cover(letterR(x / k, (v - 0.78f) / k) * k - 0.035f, e);
        float d = cover(letterD(x / k, (v + 0.78f) / k) * k - 0.035f, e);
        Rgb dim{0.45f, 0.47f, 0.52f};
        set(mixRgb(c, drive ? dim : Rgb{1, 0.35f, 0.28f}, r));
        set(mixRgb(c, drive ? Rgb{0.35f, 0.9f, 0.45f} : dim, d));
    } else if (name == "gearknob") {
        // The lever's knob in its slot: a light cap with a grip line.
        float cap = roundBox(u, v, 0.98f, 0.92f, 0.6f);
        a = cover(cap, e);
        // Multiplying the two coverages intersects a horizontal and a vertical band, leaving a bar
        // 1.1 wide and 0.24 high.
        float grip = cover(std::abs(v) - 0.12f, e) * cover(std::abs(u) - 0.55f, e);
        set(mixRgb(mixRgb({0.75f, 0.77f, 0.8f}, {0.97f, 0.97f, 0.98f}, (v + 1) * 0.5f), {0.35f, 0.37f, 0.42f}, grip));
    } else if (name == "arrow_down") {
        // A plain triangle pointing down; the widget tints it.
        a = cover(std::max(std::abs(u) * 1.2f - v * 0.7f - 0.55f, v - 0.45f), e);
    } else if (name == "left" || name == "right") {
        // Mirroring u lets both names share one arrow that points along +su.
        float su = name == "left" ? -u : u;
        float disc = len - 0.95f;
        // The head is evaluated at 1.6 times the coordinates and divided back, so it shrinks but
        // its distance stays in picture units for cover. Its formula reaches zero at 0.833 on the
        // axis, so the tip lands at 0.1 + 0.833 / 1.6 = 0.62; the shaft ends at 0.1, inside the
        // head, leaving no gap.
        float arrow = std::min(arrowHead((su - 0.1f) * 1.6f, v * 1.6f) / 1.6f,
                               std::max(std::abs(v) - 0.14f, std::max(su - 0.1f, -su - 0.55f)));
        a = cover(disc, e) * 0.85f;
        float w = cover(arrow, e);
        a = std::max(a, w);
        set(mixRgb({0.1f, 0.12f, 0.15f}, {1, 1, 1}, w));
    } else if (name == "tilt") {
        // A phone turned a little, with arrows either side.
        float cs = std::cos(0.3f), sn = std::sin(0.3f);
        // Rotating the sample point counter-clockwise turns the drawn phone clockwise, by 0.3
        // radians or about 17 degrees.
        float ru = u * cs - v * sn, rv = u * sn + v * cs;
        float phone = roundBox(ru, rv * 1.0f, 0.6f, 0.32f, 0.1f);
        float screen = roundBox(ru, rv, 0.48f, 0.22f, 0.04f);
        float arrows = std::min(arrowHead((-u - 0.7f) * 3.0f, v * 3.0f) / 3.0f, arrowHead((u - 0.7f) * 3.0f, v * 3.0f) / 3.0f);
        a = std::max(cover(phone, e), cover(arrows, e));
        set(mixRgb({1, 1, 1}, {0.2f, 0.45f, 0.75f}, cover(screen, e)));
    } else if (name == "joystick") {
        // The ring; the knob is a picture of its own that moves.
        float ring = std::abs(len - 0.85f) - 0.1f;
        float base = len - 0.95f;
        // The area inside the ring is half transparent, while the ring from 0.75 to 0.95 is
        // opaque.
        a = std::max(cover(base, e) * 0.5f, cover(ring, e));
        set(mixRgb({0.2f, 0.22f, 0.26f}, {1, 1, 1}, cover(ring, e)));
    } else if (name == "knob") {
        // A white cap lit from above.
        a = cover(len - 0.95f, e);
        float shade = 0.8f + 0.2f * v;
        set({shade, shade, shade * 1.02f});
    } else if (name == "pedal_gas" || name == "pedal_brake") {
        bool gas = name == "pedal_gas";
        float pad = gas ? roundBox(u, v, 0.55f, 0.92f, 0.22f) : roundBox(u, v, 0.85f, 0.6f, 0.2f);
        // Grooves 0.07 thick repeat every 0.26. Adding 10 keeps the argument positive, since fmod
        // takes the sign of its first operand and the pattern would otherwise change below v = 0.
        float groove = std::abs(std::fmod(v + 10.0f, 0.26f) - 0.13f) - 0.035f;
        float inner = gas ? roundBox(u, v, 0.42f, 0.8f, 0.15f) : roundBox(u, v, 0.72f, 0.48f, 0.15f);
        a = cover(pad, e);
        // The maximum confines the grooves to the smaller inner box, leaving a smooth margin
        // around the pad.
        float g2 = cover(std::max(groove, inner), e);
        Rgb body = gas ? Rgb{0.25f, 0.27f, 0.3f} : Rgb{0.3f, 0.26f, 0.26f};
        set(mixRgb(body, {0.08f, 0.08f, 0.09f}, g2 * 0.8f));
        float edge = cover(std::abs(pad + 0.03f) - 0.025f, e);
        set(mixRgb(c, gas ? Rgb{0.4f, 0.85f, 0.4f} : Rgb{0.95f, 0.35f, 0.3f}, edge));
    } else if (name == "handbrake") {
        // A red disc with a "P" inside a ring.
        float disc = len - 0.95f;
        float ring = std::abs(len - 0.62f) - 0.06f;
        float stem = segment(u, v, -0.15f, -0.35f, -0.15f, 0.32f) - 0.07f;
        // A thick circle cut off left of u = -0.15, the centre line of the stem, so that the two
        // join into the letter.
        float bowl = std::max(std::abs(std::hypot(u + 0.02f, v - 0.15f) - 0.17f) - 0.07f, -(u + 0.15f));
        float mark = std::min({ring, stem, bowl});
        a = cover(disc, e);
        set(mixRgb({0.75f, 0.12f, 0.1f}, {1, 1, 1}, cover(mark, e)));
    } else if (name == "cashpopup") {
        // A green banner with a light edge.
        float box = roundBox(u, v, 1, 1, theme::kBannerRadius);
        a = cover(box, e);
        float edge = cover(std::abs(box + 0.06f) - 0.03f, e);
        set(mixRgb(mixRgb({0.1f, 0.55f, 0.25f}, {0.15f, 0.68f, 0.32f}, (v + 1) * 0.5f), {0.85f, 1, 0.85f}, edge));
    } else if (name == "control0" || name == "control1" || name == "control2") {
        // Control-type cards: a wheel, two arrows or a tilted phone on a blue card.
        float card = roundBox(u, v, 1, 1, theme::kControlCardRadius);
        a = cover(card, e);
        float icon = 1e9f;
        // Icon coordinates: 0.6 of the card's scale, with the origin raised to v = 0.15. The
        // distances found in them are multiplied by 0.6 before cover, so that the edge is as sharp
        // as the card's own.
        float su = u / 0.6f, sv = (v - 0.15f) / 0.6f;
        float sl = std::hypot(su, sv);
        if (name == "control0") {
            // Rim, hub, a spoke right across and one that only goes down, since the last term
            // needs sv between -0.85 and 0.
            icon = std::min({std::abs(sl - 0.82f) - 0.12f, sl - 0.2f, std::max(std::abs(sv) - 0.07f, sl - 0.85f),
                             std::max(std::abs(su) - 0.07f, std::max(-sv - 0.85f, sv))});
        } else if (name == "control1") {
            icon = std::min(arrowHead((-su - 0.35f) * 2, sv * 2), arrowHead((su - 0.35f) * 2, sv * 2)) / 2;
        } else {
            float cs = std::cos(0.3f), sn = std::sin(0.3f);
            float ru = su * cs - sv * sn, rv = su * sn + sv * cs;
            icon = roundBox(ru, rv, 0.75f, 0.4f, 0.1f);
        }
        float ic = cover(icon * 0.6f, e);
        set(mixRgb(mixRgb({0.13f, 0.33f, 0.62f}, {0.2f, 0.45f, 0.8f}, (v + 1) * 0.5f), {1, 1, 1}, ic));
    } else if (name == "highlight") {
        // A bright ring around a chosen card.
        float box = roundBox(u, v, 1, 1, theme::kHighlightRadius);
        // Only a band from 0.01 to 0.11 inside the outline is drawn; the middle stays transparent
        // so that the card shows through.
        a = cover(std::abs(box + 0.06f) - 0.05f, e);
        set({1, 0.85f, 0.2f});
    } else if (name == "loading") {
        // The loading cover: a dark road with a dashed centre line.
        a = 1;
        // Road and dashes use plain comparisons instead of cover, so their edges are hard. Each
        // dash fills 0.15 of every 0.3 in v.
        float road = std::abs(u) < 0.55f ? 1.0f : 0.0f;
        float dash = (std::abs(u) < 0.03f && std::fmod(v + 10.0f, 0.3f) < 0.15f) ? 1.0f : 0.0f;
        set(mixRgb(mixRgb({0.07f, 0.08f, 0.11f}, {0.13f, 0.14f, 0.17f}, road), {0.95f, 0.8f, 0.2f}, dash * 0.8f));
    } else if (name == "panel") {
        // Won and lost panels: a light card with a darker header band.
        float box = roundBox(u, v, 1, 1, theme::kPanelCardRadius);
        // The header test doubles kPanelHeaderShare because v spans two units from bottom to top:
        // a share of 0.2 would start the header at v = 0.6.
        a = cover(box, e);
        set(v > 1 - 2 * theme::kPanelHeaderShare ? Rgb{0.16f, 0.2f, 0.28f} : Rgb{0.95f, 0.96f, 0.98f});
    }
    // Writing r also tells drawPicture to use the colour instead of the grey shade. A name that no
    // branch knows still gets here, with a left at 0, and comes out fully transparent.
    r = c.r;
    g = c.g;
    b = c.b;
}

// Resizes out to s by s and writes every pixel, testing the name again for each one.
void drawPicture(std::string_view name, Pixels& out, int s) {
    out.resize(s, s);
    float px = 1.0f / float(s);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Centred coordinates, -1..1, y up.
            float u = (float(x) + 0.5f) / float(s) * 2 - 1, v = 1 - (float(y) + 0.5f) / float(s) * 2;
            float a = 0, shade = 1;
            float r = -1, g = 0, b = 0;  // r >= 0: a coloured picture
            // Signed distance to a box centred on the picture, given half sizes and corner radius;
            // it hides shapes::roundBox inside this loop. With half sizes of 1 and a radius of
            // 0.2, the corner u = v = 1 gives 0.283 - 0.2 = 0.083, which is outside, so the corner
            // is cut.
            auto roundBox = [&](float hx, float hy, float r) {
                float qx = std::abs(u) - hx + r, qy = std::abs(v) - hy + r;
                float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                return outside + std::min(std::max(qx, qy), 0.0f) - r;
            };
            float len = std::hypot(u, v);
            if (name == "rounded") {
                a = cover(roundBox(1, 1, theme::kRoundedRadius), px * 2);
            } else if (name == "button") {
                a = cover(roundBox(1, 1, theme::kFlatButtonRadius), px * 2);
                shade = 0.85f + 0.15f * v;  // lit from above
            } else if (name == "circle") {
                a = cover(len - 1, px * 2);
            } else if (name == "pause") {
                float bar = std::min(roundBox(0.5f, 0.6f, 0.05f), 1.0f);
                float gap = std::abs(u) - 0.12f;  // cut the middle
                // Taking out the strip where the absolute value of u is below 0.12 leaves two
                // bars, each from 0.12 to 0.5.
                a = cover(std::max(bar, -gap), px * 2);
            } else if (name == "camera") {
                float body = roundBox(0.8f, 0.5f, 0.15f);
                float lens = len - 0.3f;
                float top = std::max(std::abs(u + 0.3f) - 0.25f, std::abs(v - 0.6f) - 0.12f);
                // The lens is not cut right through: alpha there falls to 15 percent.
                a = cover(std::min(body, top), px * 2) * (1 - cover(lens, px * 2) * 0.85f);
            } else if (name == "gear") {
                float ang = std::atan2(v, u);
                float teeth = 0.72f + 0.12f * (std::cos(ang * 8) > 0 ? 1.0f : 0.0f);
                a = cover(len - teeth, px * 2) * (1 - cover(len - 0.28f, px * 2));
            } else if (name == "sound" || name == "soundoff") {
                float box = std::max(std::abs(u + 0.55f) - 0.18f, std::abs(v) - 0.22f);
                // The horn's half height grows with u, from 0.155 at u = -0.4 to 0.56 at u = 0.05.
                // It starts slightly inside the box, so the two merge.
                float horn = std::max(std::abs(v) - (0.2f + (u + 0.35f) * 0.9f), std::max(-(u + 0.4f), u - 0.05f));
                float speaker = std::min(box, horn);
                // A huge distance means nothing to draw: the final min ignores waves or cross
                // unless its own name fills it in.
                float waves = 1e9f;
                if (name == "sound")
                    for (float r : {0.45f, 0.75f})
                        if (u > 0.1f) waves = std::min(waves, std::abs(std::hypot(u - 0.05f, v) - r) - 0.06f);
                float cross = 1e9f;
                if (name == "soundoff") {
                    // The factor 0.7071, one over the square root of two, makes these true
                    // distances to the two diagonals through u = 0.55, so the strokes are 0.12
                    // thick. inBox then trims them to a square.
                    float d1 = std::abs((u - 0.55f) - v) * 0.7071f, d2 = std::abs((u - 0.55f) + v) * 0.7071f;
                    float inBox = std::max(std::abs(u - 0.55f) - 0.3f, std::abs(v) - 0.3f);
                    cross = std::max(std::min(d1, d2) - 0.06f, inBox);
                }
                a = cover(std::min({speaker, waves, cross}), px * 2);
            } else if (name == "wheel") {
                float rim = std::abs(len - 0.82f) - 0.12f;
                float hub = len - 0.2f;
                float spokeH = std::max(std::abs(v) - 0.07f, len - 0.85f);
                float spokeV = std::max(std::abs(u) - 0.07f, std::max(-v - 0.85f, v));
                a = cover(std::min({rim, hub, spokeH, spokeV}), px * 2);
            } else if (name == "arrow") {
                // The tip is at v = 0.9 and the base at v = 0, where the half width is 0.75. The
                // shaft runs up to 0.1 so that it overlaps the head.
                float head = std::max(v - 0.9f + std::abs(u) * 1.2f, -v);  // triangle pointing up
                float shaft = std::max(std::abs(u) - 0.2f, std::max(v - 0.1f, -v - 0.8f));
                a = cover(std::min(head - 0.0f, shaft), px * 2);
            } else if (name == "pedal") {
                float pad = roundBox(0.6f, 0.9f, 0.2f);
                float groove = std::abs(std::fmod(v + 10.0f, 0.3f) - 0.15f) - 0.04f;
                // Grooves only lower the alpha to 60 percent, so the pad stays one colour when
                // tinted.
                a = cover(pad, px * 2) * (1 - 0.4f * cover(std::max(groove, std::abs(u) - 0.45f), px * 2));
            } else {
                gamePicture(name, u, v, px, a, r, g, b);
            }
            if (r >= 0) put(out.at(x, y), r, g, b, a);
            else put(out.at(x, y), shade, shade, shade, a);
        }
}

}  // namespace

// A picture needs both an entry here and a branch under the same spelling: an entry without a
// branch draws nothing visible, and a branch without an entry cannot be requested through this
// registration.
void registerDrivingPictures() {
    // The lambda keeps only the pointer, which stays valid after this function returns because
    // string literals live as long as the program.
    for (const char* name : {"rounded",     "button",       "circle",      "pause",     "camera",    "gear",
                             "sound",       "soundoff",     "wheel",       "arrow",     "pedal",     "coin",
                             "crash",       "crashed",      "settings",    "mirrorframe", "arrow_down", "gear_drive",
                             "gear_reverse", "gearknob",    "left",        "right",     "tilt",      "joystick",
                             "knob",        "pedal_gas",    "pedal_brake", "handbrake", "cashpopup", "control0",
                             "control1",    "control2",     "highlight",   "loading",   "panel",
                             "star",        "star_empty"})
        pictures::addPicture(name, [name](Pixels& out, int size) { drawPicture(name, out, size); });
}

}  // namespace ts::content
