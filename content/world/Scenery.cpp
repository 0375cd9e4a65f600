#include "content/world/Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/CourseBuilder.h"
#include "content/SceneParts.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Rendering.h"
#include "props/movetexture.h"

namespace ts::content {

namespace {

// splitmix64: the same scenery for a level on every run.
struct Rng {
    uint64_t s;
    float next() {
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return float((z ^ (z >> 31)) >> 40) / float(1 << 24);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

Mat4 at(Vec3 p, float yawDegrees = 0, Vec3 scale = Vec3(1.0f)) {
    return glm::scale(glm::rotate(glm::translate(Mat4(1.0f), p), glm::radians(yawDegrees), Vec3(0, 1, 0)), scale);
}

// The fenced lot: centre and half extents on the ground, and the ground's top.
struct Lot {
    Vec2 centre{0.0f};
    Vec2 half{30.0f};
    float top = 0.01f;
};

Lot lotOf(int level) {
    Lot lot;
    if (level < 1 || level > kLevelCount) return lot;
    for (const auto& p : courseData(level).props)
        if (p.name == "Ground") {
            lot.centre = {p.pos.x, p.pos.z};
            lot.half = Vec2(p.size.x * p.scale.x, p.size.z * p.scale.z) * 0.5f - kBoundaryInset;
            lot.top = p.pos.y + p.size.y * p.scale.y * 0.5f;
        }
    return lot;
}

// Where each piece of scenery stands, by the name of its model (and node).
struct Layout {
    std::map<std::string, std::vector<Mat4>> places;
    Lot lot;
    bool night = false;

    std::vector<Mat4>& of(const std::string& key) { return places[key]; }

    // Points along the four sides of the lot, `out` metres outside the fence, every
    // `step` metres; f(position, yaw facing the lot).
    template <class F>
    void alongSides(float out, float step, F&& f) const {
        for (int side = 0; side < 4; ++side) {
            bool alongX = side < 2;
            float len = 2 * (alongX ? lot.half.x : lot.half.y);
            int n = std::max(1, int(len / step));
            for (int i = 0; i <= n; ++i) {
                float t = -len * 0.5f + len * float(i) / float(n);
                Vec2 p = lot.centre;
                float yaw = 0;
                switch (side) {
                case 0: p += Vec2(t, lot.half.y + out); yaw = 180; break;
                case 1: p += Vec2(t, -lot.half.y - out); yaw = 0; break;
                case 2: p += Vec2(lot.half.x + out, t); yaw = 270; break;
                default: p += Vec2(-lot.half.x - out, t); yaw = 90; break;
                }
                f(Vec3(p.x, 0, p.y), yaw, side);
            }
        }
    }
    // A random point `d0`..`d1` metres outside the fence, and which side it is on.
    Vec3 outside(Rng& rng, float d0, float d1, int& side) const {
        side = int(rng.next() * 4) % 4;
        float d = rng.range(d0, d1);
        bool alongX = side < 2;
        float t = rng.range(-1, 1) * ((alongX ? lot.half.x : lot.half.y) + d);
        Vec2 p = lot.centre;
        switch (side) {
        case 0: p += Vec2(t, lot.half.y + d); break;
        case 1: p += Vec2(t, -lot.half.y - d); break;
        case 2: p += Vec2(lot.half.x + d, t); break;
        default: p += Vec2(-lot.half.x - d, t); break;
        }
        return {p.x, 0, p.y};
    }
};

float sideYaw(int side) { return side == 0 ? 180.0f : side == 1 ? 0.0f : side == 2 ? 270.0f : 90.0f; }

// Stands `model` at random places in a band outside the fence, keeping `spacing` from
// the places already taken.
// `openSide`, when 0..3, is a side kept clear past `openBeyond` metres (the harbour's water).
void scatter(Layout& l, Rng& rng, std::vector<Vec3>& taken, const std::string& key, int count, float d0, float d1,
             float spacing, Vec3 scaleLo = Vec3(1.0f), Vec3 scaleHi = Vec3(1.0f), bool faceLot = false,
             int openSide = -1, float openBeyond = 0) {
    for (int i = 0, tries = 0; i < count && tries < count * 20; ++tries) {
        int side = 0;
        Vec3 p = l.outside(rng, d0, d1, side);
        if (side == openSide) {
            Vec2 d = glm::abs(Vec2(p.x, p.z) - l.lot.centre) - l.lot.half;
            if (std::max(d.x, d.y) > openBeyond) continue;
        }
        bool clear = true;
        for (const Vec3& q : taken)
            if (glm::distance(Vec2(p.x, p.z), Vec2(q.x, q.z)) < spacing) clear = false;
        if (!clear) continue;
        taken.push_back(p);
        float k = rng.next();
        Vec3 scale = glm::mix(scaleLo, scaleHi, k);
        float yaw = faceLot ? sideYaw(side) : rng.range(0, 360);
        l.of(key).push_back(at(p + Vec3(0, l.lot.top, 0), yaw, scale));
        ++i;
    }
}

void carPark(Layout& l, Rng& rng, bool night) {
    std::vector<Vec3> taken;
    // Lamps just outside the fence leaning over the lot, a hedge along it, trees behind.
    l.alongSides(1.0f, night ? 14.0f : 22.0f, [&](Vec3 p, float yaw, int) {
        l.of("lamppost").push_back(at(p + Vec3(0, l.lot.top, 0), yaw));
        taken.push_back(p);
    });
    l.alongSides(2.2f, 2.5f, [&](Vec3 p, float yaw, int) {
        if (rng.next() < 0.8f) l.of("hedge").push_back(at(p + Vec3(0, l.lot.top, 0), yaw + 90, Vec3(1, rng.range(0.9f, 1.2f), 1)));
    });
    scatter(l, rng, taken, "tree", 40, 5, 26, 5.5f, Vec3(0.85f), Vec3(1.3f));
    scatter(l, rng, taken, "conifer", 24, 8, 34, 5, Vec3(0.9f), Vec3(1.5f));
    scatter(l, rng, taken, "office", 3, 40, 70, 30, Vec3(1), Vec3(1.2f, 1.3f, 1.1f), true);
}

void cityBlock(Layout& l, Rng& rng) {
    std::vector<Vec3> taken;
    l.alongSides(1.0f, 20.0f, [&](Vec3 p, float yaw, int) {
        l.of("lamppost").push_back(at(p + Vec3(0, l.lot.top, 0), yaw));
        taken.push_back(p);
    });
    l.alongSides(4.5f, 11.0f, [&](Vec3 p, float yaw, int) {
        if (rng.next() < 0.7f) {
            l.of("tree").push_back(at(p + Vec3(0, l.lot.top, 0), rng.range(0, 360), Vec3(rng.range(0.8f, 1.0f))));
            taken.push_back(p);
        }
        (void)yaw;
    });
    // A street's width away, blocks facing the lot all round.
    const char* kinds[] = {"office", "flats", "office", "tower", "flats"};
    l.alongSides(26.0f, 24.0f, [&](Vec3 p, float yaw, int) {
        if (rng.next() < 0.12f) return;
        std::string k = kinds[int(rng.next() * 5) % 5];
        Vec3 s(rng.range(0.9f, 1.1f), rng.range(0.8f, 1.25f), rng.range(0.9f, 1.1f));
        l.of(k).push_back(at(p + Vec3(0, l.lot.top, 0) + Vec3(rng.range(-2, 2), 0, rng.range(-2, 2)), yaw, s));
    });
    scatter(l, rng, taken, "tower", 8, 60, 110, 28, Vec3(1, 0.9f, 1), Vec3(1.2f, 1.6f, 1.2f), true);
}

// The harbour's quay: its edge this far past the fence, then the channel.
constexpr float kQuayBeyondFence = 14, kChannelWidth = 26, kChannelLength = 600;
constexpr float kKerb = 0.3f;  // the quay edges stand this far over the ground
// Texture repeats a second along the channel: with 8 m tiles about half a metre a second.
constexpr float kChannelFlow = 0.06f, kWaterTile = 8;

void harbour(Layout& l, Rng& rng) {
    std::vector<Vec3> taken;
    const Lot& lot = l.lot;
    // The quay edge runs past the lot's far side (+Z); the channel beyond it
    // (buildChannel), its far bank with an edge of its own.
    float edge = lot.centre.y + lot.half.y + kQuayBeyondFence;
    for (float at_ : {edge, edge + kChannelWidth})
        l.of("quayedge").push_back(at(Vec3(lot.centre.x, lot.top - 0.7f + kKerb, at_)));
    for (float x = lot.centre.x - lot.half.x - 40; x <= lot.centre.x + lot.half.x + 40; x += 9)
        l.of("bollard").push_back(at(Vec3(x, lot.top, edge - 0.8f)));
    for (float x = lot.centre.x - lot.half.x + 8; x <= lot.centre.x + lot.half.x + 30; x += 34)
        l.of("crane").push_back(at(Vec3(x + rng.range(-4, 4), lot.top, edge - 6)));
    l.alongSides(1.0f, 24.0f, [&](Vec3 p, float yaw, int side) {
        if (side == 0) return;
        l.of("lamppost").push_back(at(p + Vec3(0, lot.top, 0), yaw));
    });
    // Containers stacked in rows on the other three sides, warehouses behind them.
    const char* colours[] = {"containers/Red", "containers/Blue", "containers/Green", "containers/Orange"};
    for (int side = 1; side < 4; ++side) {
        bool alongX = side == 1;
        float len = 2 * (alongX ? lot.half.x : lot.half.y);
        for (float t = -len * 0.5f; t < len * 0.5f; t += 6.6f) {
            if (rng.next() < 0.25f) continue;
            int high = 1 + int(rng.next() * 3) % 3;
            for (int k = 0; k < high; ++k) {
                Vec2 p = lot.centre;
                float d = 5.5f + (rng.next() < 0.5f ? 0 : 2.6f);
                float yaw = 0;
                if (side == 1) p += Vec2(t + 3.3f, -lot.half.y - d);
                else if (side == 2) { p += Vec2(lot.half.x + d, t + 3.3f); yaw = 90; }
                else { p += Vec2(-lot.half.x - d, t + 3.3f); yaw = 90; }
                l.of(colours[int(rng.next() * 4) % 4]).push_back(at(Vec3(p.x, lot.top + 2.59f * float(k), p.y), yaw));
            }
        }
    }
    l.alongSides(34.0f, 42.0f, [&](Vec3 p, float yaw, int side) {
        if (side != 0 && rng.next() < 0.85f) l.of("warehouse").push_back(at(p + Vec3(0, lot.top, 0), yaw));
    });
}

// The setting's pieces a dressing would contradict: a forest has no office blocks or
// clipped hedges in it, and snow leaves no green leaves (its own pines take their place).
bool contradicts(const std::string& key, std::optional<EName> dressing) {
    if (!dressing) return false;
    static const char* const kForest[] = {"office", "flats", "tower", "hedge"};
    static const char* const kSnow[] = {"tree", "conifer", "hedge"};
    auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), key) != std::end(list); };
    return *dressing == EName::Forest ? in(kForest) : in(kSnow);
}

Layout layoutFor(int level, WorldSetting setting, std::optional<EName> dressing) {
    Layout l;
    l.lot = lotOf(level);
    l.night = setting == WorldSetting::Night;
    Rng rng{0x51ceu + uint64_t(std::max(level, 0)) * 7919u};
    switch (setting) {
    case WorldSetting::CarPark: carPark(l, rng, false); break;
    case WorldSetting::CityBlock: cityBlock(l, rng); break;
    case WorldSetting::Harbour: harbour(l, rng); break;
    case WorldSetting::Night: carPark(l, rng, true); break;
    }
    if (l.night)
        for (const Mat4& lamp : l.of("lamppost")) {
            // A pool of lamplight on the lot under each head (1.2 m over the lot).
            Vec3 head = Vec3(lamp * Vec4(0, 0, 1.2f, 1));
            l.of("pool").push_back(at(Vec3(head.x, l.lot.top + 0.02f, head.z), 0, Vec3(17)));
        }
    std::erase_if(l.places, [&](const auto& entry) { return contradicts(entry.first, dressing); });
    return l;
}

// Every place the world's own scenery takes, so a dressing stands its pieces between them.
std::vector<Vec3> placesTaken(const Layout& l) {
    std::vector<Vec3> taken;
    for (const auto& [key, places] : l.places)
        if (key != "water" && key != "quayedge" && key != "pool")
            for (const Mat4& m : places) taken.push_back(Vec3(m[3]));
    return taken;
}

// A dressing's own layout, empty, on the lot of the setting it dresses.
Layout dressingOn(const Layout& world) {
    Layout l;
    l.lot = world.lot;
    l.night = world.night;
    return l;
}

// Snow on top of a setting: drifts against the fence, pines under snow, two snowmen.
Layout snowLayout(int level, WorldSetting setting) {
    const Layout world = layoutFor(level, setting, EName::Snow);
    Layout l = dressingOn(world);
    std::vector<Vec3> taken = placesTaken(world);
    Rng rng{0x5a0fu + uint64_t(std::max(level, 0)) * 104729u};
    const int open = setting == WorldSetting::Harbour ? 0 : -1;  // the quay's side
    l.alongSides(1.3f, 3.2f, [&](Vec3 p, float yaw, int side) {
        if (side == open || rng.next() < 0.3f) return;
        for (const Vec3& q : taken)
            if (glm::distance(Vec2(p.x, p.z), Vec2(q.x, q.z)) < 1.6f) return;
        Vec3 scale(rng.range(0.8f, 1.3f), rng.range(0.7f, 1.2f), rng.range(0.75f, 0.9f));
        l.of("snowdrift").push_back(at(p + Vec3(0, l.lot.top, 0), yaw + rng.range(-8, 8), scale));
    });
    scatter(l, rng, taken, "snowpine", 34, 4, 40, 5, Vec3(0.85f), Vec3(1.5f), false, open, 9);
    scatter(l, rng, taken, "snowman", 2, 3, 6, 6, Vec3(1.0f), Vec3(1.15f), true, open, 9);
    return l;
}

// Forest on top of a setting: woods all round, close behind the fence, with logs and rocks.
Layout forestLayout(int level, WorldSetting setting) {
    const Layout world = layoutFor(level, setting, EName::Forest);
    Layout l = dressingOn(world);
    std::vector<Vec3> taken = placesTaken(world);
    Rng rng{0xf02e57u + uint64_t(std::max(level, 0)) * 15485863u};
    const int open = setting == WorldSetting::Harbour ? 0 : -1;
    scatter(l, rng, taken, "pine", 110, 4, 60, 4.2f, Vec3(0.85f), Vec3(1.35f), false, open, 9);
    scatter(l, rng, taken, "conifer", 40, 4, 45, 4, Vec3(0.9f), Vec3(1.6f), false, open, 9);
    scatter(l, rng, taken, "tree", 18, 4, 30, 5, Vec3(0.9f), Vec3(1.3f), false, open, 9);
    scatter(l, rng, taken, "log", 12, 3, 20, 3, Vec3(0.8f), Vec3(1.2f), false, open, 9);
    scatter(l, rng, taken, "rock", 16, 3, 26, 2.5f, Vec3(0.5f), Vec3(1.4f), false, open, 9);
    return l;
}

// A copy of `m` with light of its own.
MaterialRef lit(const MaterialRef& m, Color emission, std::string texture = {}) {
    auto out = std::make_shared<Material>(*m);
    out->emission = emission;
    if (!texture.empty()) out->mainTexture = std::move(texture);
    return out;
}

// Night: lamp lenses shine, windows light up.
void lightUp(MeshRenderer& r) {
    auto fix = [](MaterialRef m) -> MaterialRef {
        if (!m) return m;
        if (m->name == "LampLens") return lit(m, {1.6f, 1.4f, 1.0f, 1});
        if (m->mainTexture == "building") return lit(m, {0.9f, 0.8f, 0.6f, 1}, "building_night");
        if (m->mainTexture == "glass") return lit(m, {0.8f, 0.8f, 0.75f, 1}, "glass_night");
        return m;
    };
    r.setSharedMaterial(fix(r.sharedMaterial()));
    for (auto& p : r.moreParts) p.material = fix(p.material);
}

// A pool of lamplight's shape: the sixteen-sided polygon round the glow's disc (which
// touches the edges of its unit square), so the corners, where the glow is nothing, are
// never drawn; its uvs as the unit plane's.
MeshRef poolShape() {
    constexpr int kSides = 16;
    const float corner = 0.5f / std::cos(3.14159265f / kSides);
    Mesh m;
    m.name = "pool";
    auto vertex = [&](float x, float z) {
        m.positions.push_back({x, 0, z});
        m.normals.push_back({0, 1, 0});
        m.uvs.push_back({std::clamp(x + 0.5f, 0.0f, 1.0f), std::clamp(z + 0.5f, 0.0f, 1.0f)});
    };
    vertex(0, 0);
    for (int i = 0; i < kSides; ++i) {
        // Turned half a side, so each side's middle touches the disc and no corner leaves the square.
        float a = (float(i) + 0.5f) * 2 * 3.14159265f / kSides;
        vertex(std::clamp(corner * std::cos(a), -0.5f, 0.5f), std::clamp(corner * std::sin(a), -0.5f, 0.5f));
    }
    // Wound counter-clockwise round the normal (up), as the unit plane is.
    for (int i = 0; i < kSides; ++i) m.indices.insert(m.indices.end(), {0u, uint32_t(1 + (i + 1) % kSides), uint32_t(1 + i)});
    m.computeBounds();
    return std::make_shared<const Mesh>(std::move(m));
}

// Fills `r` with the pieces named `key` once the layout is known.
void fillFrom(MeshRenderer& r, const std::shared_ptr<Layout>& layout, const std::string& key) {
    const std::vector<Mat4>& places = layout->of(key);
    if (places.empty()) return;
    if (key == "quayedge") {
        Mesh edge = meshes::box({600, 1.4f, 1.2f});
        edge.computeBounds();
        r.mesh = std::make_shared<const Mesh>(std::move(edge));
        r.setSharedMaterial(material("QuayEdge", {0.55f, 0.55f, 0.53f, 1}, "concrete"));
    } else if (key == "pool") {
        r.mesh = poolShape();
        auto m = material("LampLight", {0.24f, 0.2f, 0.13f, 1}, "glow");
        m->blend = Material::Blend::Light;
        m->emission = {1, 1, 1, 1};
        r.setSharedMaterial(m);
        r.castShadows = false;
    } else {
        auto slash = key.find('/');
        models::fill(r, key.substr(0, slash), slash == std::string::npos ? std::string() : key.substr(slash + 1));
        if (layout->night) lightUp(r);
        if (key == "hill") r.castShadows = false;
    }
    r.instances = places;
}

// The harbour's channel along the quay: water just under the quay's top between its two
// edges, flowing along it. Its own object, as the flow scrolls its renderer's material.
void buildChannel(SceneObject& root, const Lot& lot) {
    auto& channel = createObject("WaterChannel", &root);
    channel.setPosition({lot.centre.x, lot.top - 0.02f, lot.centre.y + lot.half.y + kQuayBeyondFence + kChannelWidth * 0.5f});
    channel.setEulerAngles({0, 90, 0});  // the plane's z, and its texture's v, along the quay
    auto& r = channel.add<MeshRenderer>();
    auto water = material("Water", {0.75f, 0.85f, 0.95f, 1}, "water");
    water->shine = 0.8f;
    r.setSharedMaterial(water);
    r.castShadows = false;
    r.prepare = [](MeshRenderer& mr) {
        mr.mesh = plane({kChannelWidth, kChannelLength}, {kChannelWidth / kWaterTile, kChannelLength / kWaterTile});
    };
    channel.add<movetexture>().scrollSpeed = kChannelFlow;
}

}  // namespace

SceneObject& buildScenery(int level, WorldSetting setting, std::optional<EName> dressing) {
    auto& root = createObject("Scenery");
    auto layout = std::make_shared<Layout>();
    auto ready = std::make_shared<bool>(false);
    const char* keys[] = {"tree",      "conifer",         "hedge",          "lamppost",         "office",
                          "flats",     "tower",           "warehouse",      "crane",            "bollard",
                          "quayedge",        "pool",           "containers/Red",   "containers/Blue",
                          "containers/Green", "containers/Orange"};
    for (const char* key : keys) {
        auto& r = root.add<MeshRenderer>();
        r.prepare = [layout, ready, level, setting, dressing, key = std::string(key)](MeshRenderer& mr) {
            if (!*ready) {
                *layout = layoutFor(level, setting, dressing);
                *ready = true;
            }
            fillFrom(mr, layout, key);
        };
    }
    if (setting == WorldSetting::Harbour) buildChannel(root, lotOf(level));
    return root;
}

void fillDressingScenery(SceneObject& group, int level, WorldSetting setting, EName dressing) {
    auto layout = std::make_shared<Layout>();
    auto ready = std::make_shared<bool>(false);
    static const char* const kSnow[] = {"snowdrift", "snowpine", "snowman"};
    static const char* const kForest[] = {"pine", "conifer", "tree", "log", "rock"};
    const bool snow = dressing == EName::Snow;
    const size_t count = snow ? std::size(kSnow) : std::size(kForest);
    for (size_t i = 0; i < count; ++i) {
        auto& r = group.add<MeshRenderer>();
        r.prepare = [layout, ready, level, setting, snow, key = std::string(snow ? kSnow[i] : kForest[i])](MeshRenderer& mr) {
            if (!*ready) {
                *layout = snow ? snowLayout(level, setting) : forestLayout(level, setting);
                *ready = true;
            }
            fillFrom(mr, layout, key);
        };
    }
}

std::map<std::string, int> sceneryCounts(int level, WorldSetting setting, std::optional<EName> dressing) {
    std::map<std::string, int> out;
    for (const auto& [key, places] : layoutFor(level, setting, dressing).places)
        if (!places.empty()) out[key] = int(places.size());
    if (dressing)
        for (const auto& [key, places] :
             (*dressing == EName::Snow ? snowLayout(level, setting) : forestLayout(level, setting)).places)
            if (!places.empty()) out[key] += int(places.size());
    return out;
}

void fillHorizonSet(SceneObject& set, int index) {
    static const char* kModels[4] = {"tower", "conifer", "hill", "flats"};
    auto& r = set.add<MeshRenderer>();
    r.castShadows = false;
    r.prepare = [index](MeshRenderer& mr) {
        models::fill(mr, kModels[index]);
        Rng rng{0x4077u + uint64_t(index) * 131u};
        int count = index == 1 ? 70 : index == 2 ? 14 : 18;
        for (int i = 0; i < count; ++i) {
            float a = rng.range(0, 6.2832f), d = rng.range(index == 2 ? 300 : 170, index == 2 ? 420 : 330);
            Vec3 s = index == 2 ? Vec3(rng.range(60, 110), rng.range(14, 30), rng.range(60, 110))
                   : index == 1 ? Vec3(rng.range(1.6f, 2.6f))
                                : Vec3(rng.range(0.9f, 1.3f), rng.range(0.8f, 1.8f), rng.range(0.9f, 1.3f));
            mr.instances.push_back(at(Vec3(std::cos(a) * d, -0.05f, std::sin(a) * d), rng.range(0, 360), s));
        }
    };
}

}  // namespace ts::content
