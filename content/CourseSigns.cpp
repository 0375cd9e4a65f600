#include "content/CourseSigns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "looks/SignArrow.h"
#include "platform/Meshes.h"
#include "platform/Rendering.h"
#include "props/lookatcamera.h"

namespace ts::content {

namespace {

// Over the car and its chase camera (2.55 m up), so the way under them stays clear.
constexpr float kSignHeight = 4.2f;
constexpr float kLevelSignAhead = 11;  // metres past the start pose
constexpr float kFirstArrow = 24, kArrowEvery = 18, kArrowLead = 8, kNoArrowsNearEnd = 14;
constexpr int kMostArrows = 6;

// The signs face -Z, towards the camera whose rotation they take; everything is a thin
// box, seen from both sides.
void addBox(Mesh& m, Vec2 centre, Vec2 size, float z, float degrees = 0) {
    Mat4 at = glm::translate(Mat4(1.0f), Vec3(centre, z));
    if (degrees != 0) at = glm::rotate(at, glm::radians(degrees), Vec3(0, 0, 1));
    meshes::append(m, meshes::box({size.x, size.y, 0.04f}), at);
}

MeshRef finished(Mesh m) {
    m.computeBounds();
    return std::make_shared<const Mesh>(std::move(m));
}

// Seven-segment figures of `height`, centred; bits a (top) .. g (middle).
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

Mesh figures(int number, float height, float& width) {
    const std::string text = std::to_string(number);
    const float h = height, w = h * 0.55f, t = h * 0.15f, gap = w * 0.4f;
    width = float(text.size()) * w + float(text.size() - 1) * gap;
    Mesh m;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t s = kSegments[text[i] - '0'];
        const float cx = -width * 0.5f + float(i) * (w + gap) + w * 0.5f, l = cx - w * 0.5f + t * 0.5f;
        const float r = s == kSegments[1] ? cx : cx + w * 0.5f - t * 0.5f;  // a one stands in the middle
        const Vec2 across{w, t}, upright{t, h * 0.5f + t * 0.5f};
        const float z = -0.05f;
        if (s & 0x01) addBox(m, {cx, h * 0.5f - t * 0.5f}, across, z);
        if (s & 0x02) addBox(m, {r, h * 0.25f}, upright, z);
        if (s & 0x04) addBox(m, {r, -h * 0.25f}, upright, z);
        if (s & 0x08) addBox(m, {cx, -h * 0.5f + t * 0.5f}, across, z);
        if (s & 0x10) addBox(m, {l, -h * 0.25f}, upright, z);
        if (s & 0x20) addBox(m, {l, h * 0.25f}, upright, z);
        if (s & 0x40) addBox(m, {cx, 0}, across, z);
    }
    return m;
}

// An arrow along +X through the origin: a shaft and a two-armed head.
Mesh arrow() {
    Mesh m;
    const float z = -0.06f, tip = 0.55f, arm = 0.5f, t = 0.2f;
    addBox(m, {-0.12f, 0}, {0.86f, t}, z);
    for (float a : {135.0f, 225.0f}) {
        const Vec2 dir(std::cos(glm::radians(a)), std::sin(glm::radians(a)));
        addBox(m, Vec2(tip - t * 0.35f, 0) + dir * (arm * 0.5f), {arm, t}, z, a);
    }
    return m;
}

MaterialRef lamp(const char* name, Color c, float glow) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->colour = c;
    m->emission = {c.r * glow, c.g * glow, c.b * glow, 1};
    return m;
}

struct Looks {
    // Lit signs: their light of their own keeps them readable at night.
    MaterialRef board = lamp("SignBoard", {0.08f, 0.24f, 0.62f, 1}, 0.45f);
    MaterialRef figure = lamp("SignFigure", {0.97f, 0.97f, 0.95f, 1}, 1.0f);
    MaterialRef arrow = lamp("SignArrow", {1.0f, 0.78f, 0.12f, 1}, 1.0f);
};
const Looks& looks() {
    static const Looks l;
    return l;
}

SceneObject& sign(SceneObject& parent, const std::string& name, Vec3 at) {
    SceneObject& o = createObject(name, &parent);
    o.setLocalPosition(at);
    o.add<lookatcamera>();
    return o;
}

// A round board with an arrow that points at `target` (world) as the camera sees it.
void arrowSign(SceneObject& parent, const std::string& name, Vec3 at, Vec3 target) {
    SceneObject& o = sign(parent, name, at);
    auto& disc = o.add<MeshRenderer>();
    disc.castShadows = false;
    // Every sign shares its board's and arrow's meshes: the course's signs are a draw each.
    disc.prepare = [](MeshRenderer& r) {
        static const MeshRef board = finished(meshes::transformed(
            meshes::cylinder(0.78f, 0.05f, 32), glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(1, 0, 0))));
        r.mesh = board;
        r.setSharedMaterial(looks().board);
    };
    SceneObject& head = createObject("Arrow", &o);
    auto& a = head.add<MeshRenderer>();
    a.castShadows = false;
    a.prepare = [](MeshRenderer& r) {
        static const MeshRef shape = finished(arrow());
        r.mesh = shape;
        r.setSharedMaterial(looks().arrow);
    };
    head.add<SignArrow>().target = target;
}

// A point along a polyline by the distance travelled from its first point.
Vec2 along(const std::vector<Vec2>& way, const std::vector<float>& at, float s) {
    if (s <= 0) return way.front();
    for (size_t i = 1; i < way.size(); ++i)
        if (s <= at[i]) {
            const float leg = at[i] - at[i - 1];
            return leg > 0 ? glm::mix(way[i - 1], way[i], (s - at[i - 1]) / leg) : way[i];
        }
    return way.back();
}

}  // namespace

SceneObject& buildSigns(SceneObject& parent, const CourseData& course) {
    SceneObject& signs = createObject("Signs", &parent);
    float ground = 0;
    for (const auto& p : course.props)
        if (p.name == "Ground") ground = p.pos.y + p.size.y * p.scale.y * 0.5f;
    const float up = ground + kSignHeight;
    auto world = [&parent](Vec3 local) { return parent.rotation() * local + parent.position(); };

    // The level's number over the way ahead of the start.
    const float yaw = glm::radians(course.startYaw);
    const Vec3 ahead = course.startPos + Vec3(std::sin(yaw), 0, std::cos(yaw)) * kLevelSignAhead;
    SceneObject& level = sign(signs, "LevelSign", {ahead.x, up, ahead.z});
    auto& board = level.add<MeshRenderer>();
    board.castShadows = false;
    board.prepare = [n = course.level](MeshRenderer& r) {
        float width = 0;
        Mesh digits = figures(n, 0.9f, width);
        Mesh back;
        addBox(back, {0, 0}, {width + 0.6f, 1.4f}, 0);
        r.mesh = finished(std::move(back));
        r.setSharedMaterial(looks().board);
        r.moreParts = {{finished(std::move(digits)), looks().figure}};
    };

    // Arrows along the way, each pointing a little further on it.
    std::vector<Vec2> way{Vec2(course.startPos.x, course.startPos.z)};
    for (const auto& p : course.path) way.push_back(p.pos);
    std::vector<float> at(way.size(), 0);
    for (size_t i = 1; i < way.size(); ++i) at[i] = at[i - 1] + glm::distance(way[i - 1], way[i]);
    const float total = at.back();
    int arrows = 0;
    for (float s = kFirstArrow; s < total - kNoArrowsNearEnd && arrows < kMostArrows; s += kArrowEvery, ++arrows) {
        const Vec2 here = along(way, at, s), next = along(way, at, std::min(total, s + kArrowLead));
        arrowSign(signs, "WaySign" + std::to_string(arrows), {here.x, up, here.y}, world({next.x, up, next.y}));
    }
    // Over the bay, pointing down into it.
    if (course.bay.size.x > 0) {
        const Vec2 c = course.bay.centre;
        arrowSign(signs, "BaySign", {c.x, up, c.y}, world({c.x, ground, c.y}));
    }
    return signs;
}

}  // namespace ts::content
