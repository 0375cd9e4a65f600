// Pictures of the house ads that the stand-in ad networks show: "ad_car" (a car seen
// from the side, for a vehicle of the store) and "ad_flag" (a chequered flag on a pole,
// for a level). Both drawn white on transparent, so an Image's colour tints them.
#include <algorithm>
#include <cmath>

#include "content/pictures/Pictures.h"
#include "platform/Pictures.h"
#include "platform/Shapes.h"

namespace ts::content {
namespace {

using namespace shapes;
using pictures::Pixels;

// Coverage (alpha) and brightness of a point, x and y in -1..1 (y up).
struct Ink {
    float alpha, light;
};

Ink car(float x, float y, float e) {
    float body = roundBox(x, y + 0.12f, 0.9f, 0.17f, 0.12f);
    float cabin = roundBox(x + 0.08f, y - 0.16f, 0.46f, 0.2f, 0.16f);
    float shape = std::min(body, cabin);
    // Wheel arches cut out, tyres put back with a hub.
    float wheelL = std::hypot(x + 0.52f, y + 0.3f), wheelR = std::hypot(x - 0.55f, y + 0.3f);
    shape = std::max(shape, -(std::min(wheelL, wheelR) - 0.25f));
    float tyre = std::min(wheelL, wheelR) - 0.21f;
    float hub = std::min(wheelL, wheelR) - 0.09f;
    float window = std::min(roundBox(x + 0.24f, y - 0.17f, 0.2f, 0.12f, 0.06f), roundBox(x - 0.26f, y - 0.17f, 0.16f, 0.12f, 0.06f));
    float a = std::max(cover(shape, e), cover(tyre, e));
    float light = 1.0f;
    if (cover(window, e) > 0) light = 1.0f - 0.45f * cover(window, e);
    if (cover(tyre, e) > 0 && cover(shape, e) < 1) light = 0.35f + 0.65f * cover(hub, e);
    return {a, light};
}

Ink flag(float x, float y, float e) {
    float pole = roundBox(x + 0.55f, y + 0.05f, 0.045f, 0.9f, 0.03f);
    // A cloth with a gentle wave, chequered in squares.
    float wave = 0.06f * std::sin((x + 0.5f) * 5.0f);
    float cloth = roundBox(x - 0.05f, y - 0.42f - wave, 0.55f, 0.36f, 0.04f);
    float a = std::max(cover(pole, e), cover(cloth, e));
    int cx = int(std::floor((x + 0.6f) / 0.18f)), cy = int(std::floor((y - wave + 0.06f) / 0.18f));
    float light = cover(cloth, e) > 0 && ((cx + cy) & 1) ? 0.25f : 1.0f;
    return {a, light};
}

void draw(Ink (*shape)(float, float, float), Pixels& out, int size) {
    out.resize(size, size);
    float e = 2.0f / float(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float x = (float(px) + 0.5f) / float(size) * 2 - 1, y = 1 - (float(py) + 0.5f) / float(size) * 2;
            Ink ink = shape(x, y, e);
            uint8_t v = uint8_t(std::clamp(ink.light, 0.0f, 1.0f) * 255.0f + 0.5f);
            uint8_t* p = out.at(px, py);
            p[0] = p[1] = p[2] = v;
            p[3] = uint8_t(std::clamp(ink.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
}

}  // namespace

void registerAdPictures() {
    pictures::addPicture("ad_car", [](Pixels& out, int size) { draw(car, out, size); });
    pictures::addPicture("ad_flag", [](Pixels& out, int size) { draw(flag, out, size); });
}

}  // namespace ts::content
