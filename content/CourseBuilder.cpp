#include "content/CourseBuilder.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "content/CourseSigns.h"
#include "gameplay/ParkingBay.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "props/MirrorReflection.h"
#include "props/checkColliders.h"
#include "props/moveup.h"
#include "props/plank.h"

namespace ts::content {

namespace {

Color colourOf(const std::string& name) {
    static const std::map<std::string, Color> palette{
        {"orange", {0.95f, 0.45f, 0.08f, 1}}, {"red", {0.8f, 0.1f, 0.08f, 1}},     {"white", {0.93f, 0.93f, 0.93f, 1}},
        {"yellow", {0.95f, 0.8f, 0.1f, 1}},   {"green", {0.2f, 0.7f, 0.25f, 1}},   {"blue", {0.2f, 0.35f, 0.8f, 1}},
        {"grey", {0.5f, 0.5f, 0.52f, 1}},     {"concrete", {0.68f, 0.67f, 0.63f, 1}}, {"asphalt", {0.25f, 0.26f, 0.28f, 1}},
    };
    auto it = palette.find(name);
    return it == palette.end() ? Color{0.7f, 0.7f, 0.7f, 1} : it->second;
}

MaterialRef materialFor(const std::string& colour) {
    static std::map<std::string, MaterialRef> made;
    auto& m = made[colour];
    if (!m) {
        m = std::make_shared<Material>();
        m->name = colour.empty() ? "prop" : colour;
        m->colour = colourOf(colour);
    }
    return m;
}

// One mesh per shape and size, shared by every prop that shows it.
MeshRef meshFor(Shape shape, Vec3 size) {
    static std::map<std::tuple<int, float, float, float>, MeshRef> made;
    auto& m = made[{int(shape), size.x, size.y, size.z}];
    if (m) return m;
    Mesh mesh;
    const Mat4 squash = glm::scale(Mat4(1.0f), Vec3(1, 1, size.z / size.x));
    // Round ones with eight sides in place of sixteen while they are under 8 pixels in
    // radius on the picture, and five under 4: their outlines differ by under half a
    // pixel there.
    auto farOff = [&](Mesh far, Mesh farther) {
        farther.computeBounds();
        far.simpler = std::make_shared<const Mesh>(std::move(farther));
        far.simplerBelow = 4;
        far.computeBounds();
        mesh.simpler = std::make_shared<const Mesh>(std::move(far));
        mesh.simplerBelow = 8;
    };
    auto cone = [&](int sides) {
        return meshes::transformed(meshes::frustum(size.x * 0.5f, size.x * 0.08f, size.y, sides), squash);
    };
    auto cylinder = [&](int sides) { return meshes::transformed(meshes::cylinder(size.x * 0.5f, size.y, sides), squash); };
    switch (shape) {
    case Shape::Box: mesh = meshes::box(size); break;
    case Shape::Cone:
        mesh = cone(16);
        farOff(cone(8), cone(5));
        break;
    case Shape::Cylinder:
        mesh = cylinder(16);
        farOff(cylinder(8), cylinder(5));
        break;
    case Shape::Empty: break;
    }
    mesh.computeBounds();
    m = std::make_shared<const Mesh>(std::move(mesh));
    return m;
}

// The course ground: tarmac, a tile every 5 m whatever its size.
MaterialRef groundMaterial(Vec3 size) {
    static std::map<std::pair<float, float>, MaterialRef> made;
    auto& m = made[{size.x, size.z}];
    if (!m) {
        m = std::make_shared<Material>();
        m->name = "Ground";
        m->colour = {1, 1, 1, 1};
        m->mainTexture = "tarmac";
        m->mainTextureScale = {size.x / 5.0f, size.z / 5.0f};
    }
    return m;
}

// Where a prop is built. A collider group (checkColliders) gives, at its start, each of its
// direct children one box fitted to the child's mesh, and takes every other box and mesh
// collider off itself and everything active below it. A group active as it is built is
// built as its start would leave it, with no component of the rebuild: the first frame
// then does not come back to every group of the course long after it left the cache.
struct Place {
    bool live = true;       // active in the hierarchy as built
    bool inGroup = false;   // in a collider group built as its start leaves it
    bool fitted = false;    // a direct child of a collider group: drawn by a mesh of its own size
    bool fittedBox = false; // a direct child of such a group: gets the group's box
};

void buildProp(SceneObject& parent, const PropData& p, SceneObject*& endPoint, const MaterialRef& road, Place at);

// Builds a list of props, the next one's data fetched while one is built: building many
// courses, a course's data has long left the cache when its props are built.
void buildProps(SceneObject& parent, const std::vector<PropData>& props, SceneObject*& endPoint, const MaterialRef& road,
                Place at) {
    for (size_t i = 0; i < props.size(); ++i) {
        if (i + 1 < props.size()) {
            const char* next = reinterpret_cast<const char*>(&props[i + 1]);
            for (size_t b = 0; b < sizeof(PropData); b += 64) __builtin_prefetch(next + b);
        }
        buildProp(parent, props[i], endPoint, road, at);
    }
}

// `road`, when set, is the ground's own material (a dressed course's) in place of the shared one.
void buildProp(SceneObject& parent, const PropData& p, SceneObject*& endPoint, const MaterialRef& road, Place at) {
    at.live = at.live && p.active;
    const bool group = p.checkColliders && at.live;
    at.inGroup = at.inGroup || group;
    const bool fitted = at.fitted;
    const bool replaced = at.inGroup && at.live;
    SceneObject& o = createObject(p.name, &parent);
    o.setLocalPosition(p.pos);
    if (p.yaw != 0) o.setLocalRotation(quatFromEuler({0, p.yaw, 0}));
    o.setLocalScale(p.scale);
    if (!p.tag.empty()) o.setTag(p.tag);
    if (p.tag == "EndPoint") endPoint = &o;
    if (!p.active) o.setActive(false);
    if (p.shape != Shape::Empty) {
        auto& r = o.add<MeshRenderer>();
        bool ground = p.name == "Ground" && p.shape == Shape::Box;
        if (p.shape == Shape::Box && !ground && !fitted) {
            // One box of unit size stretched to the prop's: the course's boxes of a colour,
            // whatever their sizes, are one draw. Stretched along its own axes, a box keeps
            // its faces' directions, so it is lit as the box of that size was.
            r.mesh = meshFor(Shape::Box, Vec3(1.0f));
            r.instances = {glm::scale(Mat4(1.0f), p.size)};
        } else {
            r.mesh = meshFor(p.shape, p.size);
        }
        if (ground && road) {
            road->mainTextureScale = groundMaterial(p.size)->mainTextureScale;
            r.setSharedMaterial(road);
        } else {
            r.setSharedMaterial(ground ? groundMaterial(p.size) : materialFor(p.colour));
        }
    }
    const ColliderKind collider = replaced ? ColliderKind::None : p.collider;
    if (collider == ColliderKind::Box) {
        auto& box = o.add<BoxCollider>();
        box.setSize(p.boxSize);
        box.setCenter(p.boxCenter);
        if (p.trigger) box.setTrigger(true);
    } else if (collider == ColliderKind::Mesh) {
        // The prop's own shape and size, whatever mesh draws it.
        auto& mc = o.add<MeshCollider>();
        if (p.shape != Shape::Empty) mc.mesh = meshFor(p.shape, p.size);
    }
    if (p.moveup) {
        auto& m = o.add<moveup>();
        m.movedownpoint = p.movedownpoint;
        m.delay = p.delay;
    }
    if (p.plank) o.add<plank>();
    if (p.checkColliders && !group) o.add<checkColliders>();  // rebuilt when it first starts
    // Sized to the mesh as it wakes. A group inside the group would take it off again at its own start.
    if (at.fittedBox && !group) o.add<BoxCollider>();
    at.fitted = p.checkColliders;
    at.fittedBox = group;
    buildProps(o, p.children, endPoint, road, at);
}


constexpr float kFencePanel = 2.5f;  // metres of the fence model along X

// Flat strips of paint just over the ground.
class Paint {
public:
    explicit Paint(float y) : y_(y + 0.012f) {}
    // A line of `width` from a to b (x, z).
    void line(Vec2 a, Vec2 b, float width) {
        Vec2 d = b - a;
        float len = glm::length(d);
        if (len < 1e-3f) return;
        Vec2 n = Vec2(-d.y, d.x) / len * (width * 0.5f);
        quad(a - n, b - n, b + n, a + n);
    }
    // An arrow pointing along `dir` from `at`: a shaft and a head.
    void arrow(Vec2 at, Vec2 dir) {
        Vec2 side(-dir.y, dir.x);
        line(at - dir * 1.3f, at + dir * 0.3f, 0.22f);
        Vec2 tip = at + dir * 1.1f;
        quad(at + dir * 0.3f - side * 0.45f, tip, tip, at + dir * 0.3f + side * 0.45f);
    }
    Mesh take() {
        mesh_.computeBounds();
        return std::move(mesh_);
    }

private:
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
        uint32_t i = uint32_t(mesh_.positions.size());
        for (Vec2 p : {a, b, c, d}) {
            mesh_.positions.push_back({p.x, y_, p.y});
            mesh_.normals.push_back({0, 1, 0});
            mesh_.uvs.push_back({0, 0});
        }
        // Counter-clockwise seen from above whatever order the corners came in.
        Vec2 e1 = b - a, e2 = c - a;
        bool ccw = e1.x * e2.y - e1.y * e2.x < 0;
        if (ccw) mesh_.indices.insert(mesh_.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
        else mesh_.indices.insert(mesh_.indices.end(), {i, i + 2, i + 1, i, i + 3, i + 2});
    }
    float y_;
    Mesh mesh_;
};

MaterialRef paintMaterial(const char* name, Color c) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->colour = c;
    return m;
}

// The lot's paint: rows of bays inside the fence, arrows along the way to drive, and
// the bay to park in outlined in yellow.
void paintMarkings(MeshRenderer& mr, const CourseData& course) {
    const PropData* ground = nullptr;
    const PropData* end = nullptr;
    for (const auto& p : course.props) {
        if (p.name == "Ground") ground = &p;
        if (p.tag == "EndPoint") end = &p;
    }
    if (!ground) return;
    float top = ground->pos.y + ground->size.y * ground->scale.y * 0.5f;
    Paint white(top), yellow(top);
    Vec2 c(ground->pos.x, ground->pos.z);
    Vec2 half = Vec2(ground->size.x * ground->scale.x, ground->size.z * ground->scale.z) * 0.5f - kBoundaryInset;
    // Bays 2.6 m wide and 5 m deep, backs 0.8 m from the fence, clear of the corners.
    constexpr float kBay = 2.6f, kDepth = 5.0f, kBack = 0.8f, kLine = 0.12f;
    for (int side = 0; side < 4; ++side) {
        bool alongX = side < 2;
        float len = 2 * (alongX ? half.x : half.y) - 2 * (kDepth + kBack + 1);
        int n = int(len / kBay);
        float sign = side % 2 == 0 ? 1.0f : -1.0f;
        auto put = [&](float t, float d) {
            return alongX ? c + Vec2(t, sign * (half.y - d)) : c + Vec2(sign * (half.x - d), t);
        };
        for (int i = 0; i <= n; ++i) {
            float t = -kBay * float(n) * 0.5f + kBay * float(i);
            white.line(put(t, kBack), put(t, kBack + kDepth), kLine);
        }
        if (n > 0) white.line(put(-kBay * float(n) * 0.5f, kBack), put(kBay * float(n) * 0.5f, kBack), kLine);
    }
    // Arrows every 14 m along the forward legs of the way, none near the end.
    Vec2 prev(course.startPos.x, course.startPos.z);
    float travelled = 0, nextArrow = 7;
    for (size_t i = 0; i + 2 < course.path.size(); ++i) {
        Vec2 to = course.path[i].pos;
        Vec2 d = to - prev;
        float len = glm::length(d);
        if (len > 1e-3f && !course.path[i].reverse) {
            while (nextArrow < travelled + len) {
                white.arrow(prev + d * ((nextArrow - travelled) / len), d / len);
                nextArrow += 14;
            }
        }
        travelled += len;
        if (course.path[i].reverse) nextArrow = travelled + 7;
        prev = to;
    }
    // The bay to park in: its sides and its mouth.
    if (end && course.bay.size.x > 0) {
        float a = glm::radians(course.bay.yaw);
        Vec2 fwd(std::sin(a), std::cos(a)), right(std::cos(a), -std::sin(a));
        Vec2 mid = course.bay.centre, h = course.bay.size * 0.5f;
        for (float s : {-1.0f, 1.0f})
            yellow.line(mid + right * (s * h.x) + fwd * h.y, mid + right * (s * h.x) - fwd * h.y, 0.15f);
        yellow.line(mid - fwd * h.y - right * h.x, mid - fwd * h.y + right * h.x, 0.15f);
    }
    mr.mesh = std::make_shared<const Mesh>(white.take());
    mr.setSharedMaterial(paintMaterial("LinePaint", {0.82f, 0.82f, 0.78f, 1}));
    mr.moreParts = {{std::make_shared<const Mesh>(yellow.take()), paintMaterial("BayPaint", {0.9f, 0.72f, 0.1f, 1})}};
}

// A puddle's outline: a round shape filling most of a size.x by size.y rectangle (x
// across, z along), its edge wobbling by the seed, flat on y = 0 and facing up. Uvs in
// metres over 4, as the ground's tarmac tiles.
Mesh puddle(Vec2 size, uint32_t seed) {
    constexpr int kRim = 40;
    const float p1 = float(seed % 97) * 0.37f, p2 = float(seed % 89) * 0.61f;
    Mesh m;
    m.name = "puddle";
    m.positions.push_back(Vec3(0.0f));
    for (int i = 0; i < kRim; ++i) {
        const float t = 6.2831853f * float(i) / float(kRim);
        const float r = 0.86f + 0.08f * std::sin(3 * t + p1) + 0.06f * std::sin(5 * t + p2);
        m.positions.push_back({std::cos(t) * r * size.x * 0.5f, 0, std::sin(t) * r * size.y * 0.5f});
    }
    for (const Vec3& p : m.positions) {
        m.normals.push_back({0, 1, 0});
        m.uvs.push_back(Vec2(p.x, p.z) * 0.25f);
    }
    // Counter-clockwise seen from above.
    for (uint32_t i = 0; i < kRim; ++i) m.indices.insert(m.indices.end(), {0u, 1 + (i + 1) % kRim, 1 + i});
    m.computeBounds();
    return m;
}

// The course's planar mirrors: wet or icy patches just above the ground, under the paint,
// drawn only. On the mirror layer, so that no reflection draws them. Each has its own material,
// which its mirror points at its own texture.
void buildMirrorPatches(SceneObject& parent, const CourseData& course) {
    const PropData* ground = nullptr;
    for (const auto& p : course.props)
        if (p.name == "Ground") ground = &p;
    if (!ground) return;
    const float top = ground->pos.y + ground->size.y * ground->scale.y * 0.5f;
    for (size_t i = 0; i < course.mirrors.size(); ++i) {
        const MirrorPatch& patch = course.mirrors[i];
        const bool ice = patch.kind == MirrorPatch::Kind::Ice;
        auto& o = createObject(ice ? "IcePatch" : "WetPatch", &parent);
        o.setLayer(kMirrorLayer);
        o.setLocalPosition({patch.centre.x, top + 0.006f, patch.centre.y});
        o.setLocalEulerAngles({0, patch.yaw, 0});
        auto& r = o.add<MeshRenderer>();
        r.castShadows = false;
        r.mesh = std::make_shared<const Mesh>(puddle(patch.size, uint32_t(course.level) * 31u + uint32_t(i)));
        auto m = std::make_shared<Material>();
        m->name = ice ? "IcePatch" : "WetPatch";
        // Wet tarmac is darker than dry and mirrors a third head-on; ice is pale and clearer.
        m->mainTexture = ice ? "snow" : "asphalt";
        m->colour = ice ? Color{0.72f, 0.83f, 0.93f, 1} : Color{0.42f, 0.43f, 0.46f, 1};
        m->reflectivity = ice ? 0.5f : 0.35f;
        m->textures["_ReflectionTex"] = "";
        r.setSharedMaterial(std::move(m));
        o.add<MirrorReflection>().m_ReflectLayers = ~(1u << kWeatherLayer);
    }
}

// Fills `mr` with a model repeated along the object's X over `length`, each copy
// stretched a little so that whole panels fill it.
void drawAlong(MeshRenderer& mr, const std::string& model, float length, float panel) {
    int n = std::max(1, int(std::lround(length / panel)));
    float step = length / float(n);
    models::fill(mr, model);
    mr.instances.clear();
    for (int i = 0; i < n; ++i) {
        Mat4 m = glm::translate(Mat4(1.0f), Vec3(-length * 0.5f + step * (float(i) + 0.5f), 0, 0));
        mr.instances.push_back(glm::scale(m, Vec3(step / panel, 1, 1)));
    }
}

}  // namespace

void buildCourse(SceneObject& parent, const CourseData& course, const MaterialRef& road) {
    SceneObject* endPoint = nullptr;
    const Place top{.live = parent.activeInHierarchy()};
    buildProps(parent, course.props, endPoint, road, top);
    // The fence round the ground: a wall that collides everywhere, panels where it is drawn.
    for (const auto& wall : courseBoundary(course)) {
        SceneObject* none = nullptr;
        buildProp(parent, wall, none, {}, top);
        SceneObject& o = *parent.children().back();
        auto& r = o.add<MeshRenderer>();
        r.castShadows = false;  // hundreds of thin bars: their shadow is not worth its cost
        const float length = wall.boxSize.x;
        r.prepare = [length](MeshRenderer& mr) { drawAlong(mr, "fence", length, kFencePanel); };
    }
    buildMirrorPatches(parent, course);
    // Paint on the ground, drawn only.
    auto& paint = createObject("Markings", &parent).add<MeshRenderer>();
    paint.castShadows = false;
    // What the paint needs, kept small: the ground, the end point and the way.
    CourseData outline;
    outline.startPos = course.startPos;
    outline.path = course.path;
    outline.bay = course.bay;
    for (const auto& p : course.props)
        if (p.name == "Ground" || p.tag == "EndPoint") {
            outline.props.push_back(p);
            outline.props.back().children.clear();
        }
    paint.prepare = [outline = std::move(outline)](MeshRenderer& mr) { paintMarkings(mr, outline); };
    buildSigns(parent, course);
    if (!endPoint) return;
    // The bay in the end point's own frame, so it follows wherever the course stands.
    auto yawOf = [](const SceneObject& o) {
        const Vec3 f = o.forward();
        return std::atan2(f.x, f.z) * 57.29577951f;
    };
    const Vec3 world = parent.rotation() * Vec3(course.bay.centre.x, 0, course.bay.centre.y) + parent.position();
    const Vec3 local = glm::inverse(endPoint->rotation()) * (world - endPoint->position());
    auto& bay = endPoint->add<ParkingBay>();
    bay.bay.centre = {local.x, local.z};
    bay.bay.size = course.bay.size;
    bay.bay.yaw = course.bay.yaw + yawOf(parent) - yawOf(*endPoint);
}

void attachCourse(SceneObject& course, int level, MaterialRef road) {
    course.setDeferredContent([level, road = std::move(road)](SceneObject& c) { buildCourse(c, courseData(level), road); });
}

}  // namespace ts::content
