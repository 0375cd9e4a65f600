// The world's scenery: trees, hedges, lamp posts, fences, buildings, warehouses,
// containers, a harbour crane, bollards and far hills; the snow setting's pines, drifts
// and snowman, the forest setting's pines, logs and rocks.
#include "tools/modelgen/Models.h"
#include "tools/modelgen/Shapes.h"

namespace ts::modelgen {

namespace {

using meshes::box;
using meshes::cone;
using meshes::cylinder;
using meshes::frustum;
using meshes::sphere;

GltfMaterial mat(std::string name, Color c, float roughness = 0.9f, std::string texture = {}, float uvScale = 0) {
    GltfMaterial m;
    m.name = std::move(name);
    m.colour = c;
    m.roughness = roughness;
    m.texture = std::move(texture);
    m.uvScale = uvScale;
    return m;
}

// A model of one node (named after the model) with one mesh per material.
GltfModel single(const std::string& name, std::vector<GltfMaterial> mats, std::vector<Mesh> byMaterial) {
    GltfModel m;
    m.materials = std::move(mats);
    GltfNode n;
    n.name = name;
    for (size_t i = 0; i < byMaterial.size(); ++i) n.primitives.push_back({std::move(byMaterial[i]), int(i)});
    m.nodes.push_back(std::move(n));
    return m;
}

void add(Mesh& dst, const Mesh& src) { meshes::append(dst, src); }

// `far`, a model of one node with the same materials as `m`'s one node, is drawn in its
// place where that is under `below` pixels in radius on the picture (smaller ones last).
void standIn(GltfModel& m, GltfModel far, float below) {
    m.nodes[0].standIns.push_back({std::move(far.nodes[0]), below});
}

// `full` sides (or rings) times `k`, at least 3.
int fewer(int full, float k) { return std::max(3, int(std::lround(float(full) * k))); }

// A model built by `make(name, k)` with its round parts' sides and rings times k, and a
// stand-in of it with them times `k` under `below` pixels.
template <class Make>
GltfModel withFewerSides(const std::string& name, Make make, float k, float below) {
    GltfModel m = make(name, 1.0f);
    standIn(m, make(name + "Far", k), below);
    return m;
}

// The trees' stand-ins: under 8 pixels in radius a crown's widest tier is under 5 pixels
// across its middle, where two thirds of the sides move its outline by about half a pixel.
constexpr float kTreeSides = 0.67f, kTreeBelow = 8;

GltfModel tree() {
    return withFewerSides("Tree", [](const std::string& name, float k) {
        Mesh trunk = frustum(0.2f, 0.12f, 2.6f, fewer(7, k)), crown;
        add(crown, placed(sphere(1.5f, fewer(9, k), fewer(6, k)), {0, 3.6f, 0}, 0, {1, 0.85f, 1}));
        add(crown, placed(sphere(1.1f, fewer(8, k), fewer(5, k)), {0.7f, 4.5f, 0.3f}, 0, {1, 0.9f, 1}));
        add(crown, placed(sphere(1.0f, fewer(8, k), fewer(5, k)), {-0.6f, 4.3f, -0.5f}));
        add(crown, placed(sphere(0.9f, fewer(8, k), fewer(5, k)), {0.1f, 5.2f, -0.2f}));
        return single(name, {mat("Bark", {0.36f, 0.26f, 0.18f, 1}), mat("Leaves", {0.33f, 0.46f, 0.24f, 1}, 0.95f, "tree", 2)},
                      {trunk, crown});
    }, kTreeSides, kTreeBelow);
}

GltfModel conifer() {
    return withFewerSides("Conifer", [](const std::string& name, float k) {
        Mesh trunk = frustum(0.18f, 0.1f, 1.6f, fewer(6, k)), crown;
        add(crown, placed(cone(1.7f, 2.6f, fewer(9, k)), {0, 1.1f, 0}));
        add(crown, placed(cone(1.35f, 2.4f, fewer(9, k)), {0, 2.4f, 0}));
        add(crown, placed(cone(0.95f, 2.2f, fewer(9, k)), {0, 3.7f, 0}));
        return single(name, {mat("Bark", {0.33f, 0.24f, 0.17f, 1}), mat("Needles", {0.18f, 0.3f, 0.2f, 1}, 0.95f, "tree", 2)},
                      {trunk, crown});
    }, kTreeSides, kTreeBelow);
}

GltfModel hedge() {
    Mesh leaves = placed(box({2.5f, 1.0f, 0.9f}), {0, 0.5f, 0});
    add(leaves, placed(meshes::transformed(cylinder(0.45f, 2.5f, 7), glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 0, 1))),
                       {0, 1.0f, 0}));
    return single("Hedge", {mat("Hedge", {0.26f, 0.38f, 0.2f, 1}, 0.95f, "tree", 1.5f)}, {leaves});
}

// A street lamp 6 m tall, its head over +Z. The lens is the node "Lens" so the world can
// light it at night.
GltfModel lampPost() {
    GltfModel m;
    m.materials = {mat("LampMetal", {0.32f, 0.34f, 0.37f, 1}, 0.45f), mat("LampLens", {1, 0.96f, 0.85f, 1}, 0.3f)};
    auto metal = [](int sides) {
        Mesh metal = placed(cylinder(0.09f, 6.0f, sides), {0, 3.0f, 0});
        add(metal, placed(box({0.26f, 0.5f, 0.26f}), {0, 0.25f, 0}));
        add(metal, placed(box({0.08f, 0.08f, 1.25f}), {0, 5.92f, 0.6f}));
        add(metal, placed(box({0.34f, 0.16f, 0.6f}), {0, 5.86f, 1.2f}));
        return metal;
    };
    GltfNode post{"LampPost", {}, {{metal(10), 0}}, {}};
    post.children.push_back({"Lens", {}, {{placed(box({0.26f, 0.03f, 0.48f}), {0, 5.77f, 1.2f}), 1}}, {}});
    // Under 16 pixels in radius the post is under a pixel across: six sides are as round.
    post.standIns.push_back({{"LampPostFar", {}, {{metal(6), 0}}, {}}, 16});
    m.nodes.push_back(std::move(post));
    return m;
}

// A 2.5 m panel of steel palisade fence, 1.8 m high, along X: posts, two rails and
// pickets, open sided (nobody sees their ends), light to draw by the hundred: each face
// one quad of four corners, and nothing that is always hidden.
GltfModel fence() {
    Mesh steel;
    // A box with only the faces `keep` accepts by their normal.
    auto bar = [&](Vec3 centre, Vec3 size, auto keep) {
        Mesh b = placed(box(size), centre);
        Mesh faces;
        for (size_t q = 0; q + 3 < b.positions.size(); q += 4) {
            if (!keep(b.normals[q])) continue;
            const uint32_t base = uint32_t(faces.positions.size());
            for (size_t k = q; k < q + 4; ++k) {
                faces.positions.push_back(b.positions[k]);
                faces.normals.push_back(b.normals[k]);
                faces.uvs.push_back(b.uvs[k]);
            }
            // The box's six indices of this face, on its four corners here.
            for (size_t i = (q / 4) * 6; i < (q / 4) * 6 + 6; ++i) faces.indices.push_back(base + b.indices[i] - uint32_t(q));
        }
        add(steel, faces);
    };
    auto sides = [](Vec3 n) { return std::abs(n.y) < 0.5f; };
    // The rails' ends lie inside the posts.
    auto alongRail = [](Vec3 n) { return std::abs(n.z) > 0.5f; };
    for (float x : {-1.25f, 1.25f}) bar({x, 0.95f, 0}, {0.08f, 1.9f, 0.08f}, sides);
    for (float y : {0.25f, 1.55f}) bar({0, y, 0}, {2.5f, 0.06f, 0.04f}, alongRail);
    for (int i = 0; i < 9; ++i) bar({-1.0f + 0.25f * float(i), 0.9f, 0}, {0.05f, 1.75f, 0.05f}, sides);
    return single("Fence", {mat("FenceSteel", {0.2f, 0.32f, 0.25f, 1}, 0.55f)}, {steel});
}

GltfModel bollard() {
    Mesh iron = placed(cylinder(0.16f, 0.6f, 12), {0, 0.3f, 0});
    add(iron, placed(cylinder(0.24f, 0.1f, 12), {0, 0.62f, 0}));
    return single("Bollard", {mat("Iron", {0.15f, 0.15f, 0.16f, 1}, 0.5f)}, {iron});
}

// An office block: facade with windows (a tile of four windows every 12 m), a flat roof
// behind a parapet. The facade is the node "Facade" so the world can light its windows.
GltfModel building(const std::string& name, Vec3 size, const char* facade, Color wall) {
    GltfModel m;
    m.materials = {mat(name + "Facade", wall, 0.85f, facade), mat("Roof", {0.3f, 0.3f, 0.32f, 1})};
    Mesh roof = placed(box({size.x - 0.6f, 0.3f, size.z - 0.6f}), {0, size.y + 0.05f, 0});
    add(roof, placed(box({3, 2.2f, 3}), {size.x * 0.2f, size.y + 1.1f, -size.z * 0.15f}));
    GltfNode n{name, {}, {{roof, 1}}, {}};
    Mesh walls = worldBox(size, 12);
    // Parapet round the roof.
    add(walls, placed(worldBox({size.x, 0.8f, 0.3f}, 12), {0, size.y, size.z * 0.5f - 0.15f}));
    add(walls, placed(worldBox({size.x, 0.8f, 0.3f}, 12), {0, size.y, -size.z * 0.5f + 0.15f}));
    add(walls, placed(worldBox({0.3f, 0.8f, size.z}, 12), {size.x * 0.5f - 0.15f, size.y, 0}));
    add(walls, placed(worldBox({0.3f, 0.8f, size.z}, 12), {-size.x * 0.5f + 0.15f, size.y, 0}));
    n.children.push_back({"Facade", {}, {{walls, 0}}, {}});
    m.nodes.push_back(std::move(n));
    return m;
}

GltfModel warehouse() {
    Vec3 size{36, 9, 22};
    Mesh walls = worldBox(size, 6);
    Mesh roof = placed(prism(size.x + 0.6f, size.z + 0.6f, 3.2f), {0, size.y, 0});
    Mesh doors;
    for (float x : {-10.0f, 0.0f, 10.0f}) add(doors, placed(box({6, 6, 0.1f}), {x, 3, size.z * 0.5f + 0.03f}));
    return single("Warehouse",
                  {mat("Cladding", {0.7f, 0.72f, 0.75f, 1}, 0.7f, "cladding"), mat("WarehouseRoof", {0.45f, 0.2f, 0.16f, 1}, 0.7f),
                   mat("RollerDoor", {0.55f, 0.57f, 0.6f, 1}, 0.6f, "cladding", 3)},
                  {walls, roof, doors});
}

// Shipping containers, 6.1 m, one node per colour.
GltfModel containers() {
    GltfModel m;
    struct Paint { const char* name; Color c; } paints[] = {{"Red", {0.65f, 0.16f, 0.12f, 1}},
                                                            {"Blue", {0.14f, 0.3f, 0.55f, 1}},
                                                            {"Green", {0.2f, 0.45f, 0.28f, 1}},
                                                            {"Orange", {0.85f, 0.45f, 0.12f, 1}}};
    for (const auto& p : paints) {
        m.materials.push_back(mat(std::string("Container") + p.name, p.c, 0.7f, "container"));
        Mesh shell = worldBox({6.06f, 2.59f, 2.44f}, 2.6f);
        m.nodes.push_back({p.name, {}, {{shell, int(m.materials.size() - 1)}}, {}});
    }
    return m;
}

// A quay crane: four legs, a boom over the water (+Z), a cab.
GltfModel crane() {
    Mesh steel, cab;
    for (float x : {-6.0f, 6.0f})
        for (float z : {-5.0f, 5.0f}) add(steel, placed(box({1.1f, 24, 1.1f}), {x, 12, z}));
    for (float x : {-6.0f, 6.0f}) add(steel, placed(box({1.2f, 1.6f, 52}), {x, 24.5f, 10}));
    for (float z : {-5.0f, 5.0f}) add(steel, placed(box({13.2f, 1.4f, 1.2f}), {0, 24.2f, z}));
    for (float z : {-5.0f, 5.0f}) add(steel, placed(box({13.2f, 1.0f, 1.0f}), {0, 8, z}));
    add(steel, placed(box({1.0f, 10, 1.0f}), {0, 30, -3}));
    add(cab, placed(box({3, 2.6f, 3.4f}), {0, 22.2f, 8}));
    return single("Crane", {mat("CraneSteel", {0.9f, 0.66f, 0.12f, 1}, 0.6f), mat("CraneCab", {0.85f, 0.86f, 0.88f, 1}, 0.4f)},
                  {steel, cab});
}

GltfModel hill() {
    // Its lower half lies under the ground.
    Mesh earth = above(sphere(1.0f, 20, 8), 0);
    return single("Hill", {mat("HillGrass", {0.3f, 0.45f, 0.25f, 1}, 0.95f, "grass", 8)}, {earth});
}

// The snow setting's own: a conifer under snow, a drift, a snowman.
GltfModel snowPine() {
    return withFewerSides("SnowPine", [](const std::string& name, float k) {
        Mesh trunk = frustum(0.18f, 0.1f, 1.6f, fewer(6, k)), crown, snow;
        struct Tier { float radius, height, base; } tiers[] = {{1.7f, 2.6f, 1.1f}, {1.35f, 2.4f, 2.4f}, {0.95f, 2.2f, 3.7f}};
        for (const Tier& t : tiers) {
            add(crown, placed(cone(t.radius, t.height, fewer(9, k)), {0, t.base, 0}));
            // A cap of snow on the top of each tier, hanging a little over it.
            add(snow, placed(cone(t.radius * 0.8f, t.height * 0.56f, fewer(9, k)), {0, t.base + t.height * 0.44f + 0.01f, 0}));
        }
        return single(name,
                      {mat("Bark", {0.33f, 0.24f, 0.17f, 1}), mat("Needles", {0.16f, 0.27f, 0.19f, 1}, 0.95f, "tree", 2),
                       mat("Snow", {0.93f, 0.95f, 1, 1}, 0.8f, "snow_verge", 1)},
                      {trunk, crown, snow});
    }, kTreeSides, kTreeBelow);
}

// A long low mound, its part below the ground left out.
Mesh drift(int segments, int rings) {
    return above(placed(sphere(1.0f, segments, rings), {0, 0, 0}, 0, {2.4f, 0.6f, 1.1f}), 0);
}

GltfModel snowDrift() {
    auto snow = [] { return std::vector{mat("Snow", {0.93f, 0.95f, 1, 1}, 0.8f, "snow_verge", 1)}; };
    GltfModel m = single("SnowDrift", snow(), {drift(14, 7)});
    // Seen small, so low a mound needs few rings (its outline moves by under half a
    // pixel), and further off fewer sides too.
    standIn(m, single("SnowDriftFar", snow(), {drift(14, 4)}), 24);
    standIn(m, single("SnowDriftFarther", snow(), {drift(10, 4)}), 12);
    return m;
}

GltfModel snowman() {
    // Its spheres with `k` times the sides and rings.
    auto build = [](const std::string& name, float k) {
        auto n = [k](int full) { return fewer(full, k); };
        Mesh snow, coal, carrot;
        add(snow, placed(sphere(0.5f, n(12), n(8)), {0, 0.45f, 0}));
        add(snow, placed(sphere(0.36f, n(12), n(8)), {0, 1.12f, 0}));
        add(snow, placed(sphere(0.25f, n(10), n(7)), {0, 1.62f, 0}));
        for (float x : {-0.09f, 0.09f}) add(coal, placed(sphere(0.035f, n(6), n(4)), {x, 1.7f, 0.22f}));
        for (float y : {0.95f, 1.12f, 1.29f}) add(coal, placed(sphere(0.04f, n(6), n(4)), {0, y, 0.35f}));
        add(carrot, meshes::transformed(cone(0.05f, 0.28f, n(8)), glm::translate(Mat4(1.0f), Vec3(0, 1.62f, 0.22f)) *
                                                                   glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(1, 0, 0))));
        return single(name,
                      {mat("Snow", {0.93f, 0.95f, 1, 1}, 0.8f, "snow_verge", 1), mat("Coal", {0.05f, 0.05f, 0.06f, 1}, 0.6f),
                       mat("Carrot", {0.95f, 0.45f, 0.1f, 1}, 0.7f)},
                      {snow, coal, carrot});
    };
    GltfModel m = build("Snowman", 1);
    // Under 10 pixels its largest ball is under 5 across: two thirds of the sides and
    // rings move its outline by under half a pixel.
    standIn(m, build("SnowmanFar", 0.65f), 10);
    return m;
}

// The forest setting's own: a tall pine, a fallen log, a rock.
GltfModel pine() {
    return withFewerSides("Pine", [](const std::string& name, float k) {
        Mesh trunk = frustum(0.26f, 0.12f, 8.5f, fewer(7, k)), crown;
        add(crown, placed(cone(1.9f, 3.2f, fewer(9, k)), {0, 4.2f, 0}));
        add(crown, placed(cone(1.5f, 2.9f, fewer(9, k)), {0, 5.9f, 0}));
        add(crown, placed(cone(1.05f, 2.6f, fewer(9, k)), {0, 7.5f, 0}));
        return single(name,
                      {mat("PineBark", {0.4f, 0.27f, 0.18f, 1}), mat("PineNeedles", {0.14f, 0.3f, 0.17f, 1}, 0.95f, "tree", 2)},
                      {trunk, crown});
    }, kTreeSides, kTreeBelow);
}

GltfModel fallenLog() {
    Mesh bark = meshes::transformed(cylinder(0.3f, 4.2f, 9), glm::translate(Mat4(1.0f), Vec3(0, 0.28f, 0)) *
                                                             glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 0, 1)));
    return single("Log", {mat("LogBark", {0.36f, 0.27f, 0.19f, 1})}, {bark});
}

GltfModel rock() {
    Mesh stone = placed(sphere(1.0f, 7, 5), {0, 0.15f, 0}, 20, {1.2f, 0.7f, 0.9f});
    return single("Rock", {mat("Stone", {0.55f, 0.55f, 0.52f, 1}, 0.9f, "concrete", 1)}, {stone});
}

}  // namespace

std::vector<NamedModel> sceneryModels() {
    return {
        {"tree", tree()},
        {"conifer", conifer()},
        {"hedge", hedge()},
        {"lamppost", lampPost()},
        {"fence", fence()},
        {"bollard", bollard()},
        {"office", building("Office", {22, 15, 16}, "building", {0.86f, 0.8f, 0.72f, 1})},
        {"flats", building("Flats", {16, 27, 16}, "building", {0.78f, 0.74f, 0.78f, 1})},
        {"tower", building("Tower", {18, 48, 18}, "glass", {0.75f, 0.82f, 0.9f, 1})},
        {"warehouse", warehouse()},
        {"containers", containers()},
        {"crane", crane()},
        {"hill", hill()},
        {"snowpine", snowPine()},
        {"snowdrift", snowDrift()},
        {"snowman", snowman()},
        {"pine", pine()},
        {"log", fallenLog()},
        {"rock", rock()},
    };
}

}  // namespace ts::modelgen
