// The planar mirror without a GPU: the render hook is called as the renderer calls it,
// and a stand-in for the renderer records what each reflection camera is asked to draw.
#include <memory>
#include <string>
#include <vector>

#include "platform/Rendering.h"
#include "props/MirrorReflection.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

void expectNear(Vec4 got, Vec4 want, float eps = 1e-4f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], eps) << "component " << i;
}

// What the reflection camera looked like while it drew.
struct Drawn {
    Camera* camera;
    Vec3 position;
    Mat4 view, projection;
    uint32_t cullingMask;
    // A plain pointer, so a recorded draw doesn't keep the texture alive; the tests that watch a
    // weak_ptr expire depend on that. After a remake, older entries must not be dereferenced.
    const RenderTexture* target;
    int pixelLights;
    bool invertCulling, inside;
    Vec4 drawnPart;
};

// The PropsFixture base is built first, so the runtime exists before the member initialisers call
// createObject. Members are set up in declaration order, so an object has to stand above the
// component added to it.
struct Mirror : PropsFixture {
    SceneObject& mirrorObj = createObject("Mirror");
    MeshRenderer& rend = mirrorObj.add<MeshRenderer>();
    MirrorReflection* mirror = nullptr;
    MaterialRef glass = std::make_shared<Material>();
    SceneObject& viewerObj = createObject("Viewer");
    Camera& viewer = viewerObj.add<Camera>();
    std::vector<Drawn> drawn;
    std::vector<std::string> released;

    Mirror() {
        // The key has to exist, even with an empty name: the mirror writes its texture's name only
        // into materials that already have such a property.
        glass->textures["_ReflectionTex"] = "";
        rend.setSharedMaterial(glass);
        mirror = &mirrorObj.add<MirrorReflection>();
        viewerObj.setPosition({0, 2, -5});
        viewerObj.setEulerAngles({20, 10, 0});
        // The hook captures this fixture. State is copied within the call because the mirror puts
        // the camera's position, the pixel lights and the culling back once the draw is over.
        Camera::renderHook = [this](Camera& c) {
            drawn.push_back({&c, c.object().position(), c.worldToCameraMatrix(), c.projectionMatrix(), c.cullingMask,
                             c.target.get(), RenderSettings::pixelLightCount, RenderSettings::invertCulling,
                             MirrorReflection::insideRendering(), c.drawnPart});
        };
        RenderTexture::releaseHook = [this](const RenderTexture& t) { released.push_back(t.name); };
    }
    ~Mirror() override {
        // The hooks are static and outlive the fixture. This body runs before the members and the
        // base are destroyed, so a texture released during their teardown can't reach the vectors
        // through a dead this.
        Camera::renderHook = nullptr;
        RenderTexture::releaseHook = nullptr;
    }
    // Every reflection camera object of the run, hidden ones included.
    static int reflectionCameraObjects() {
        // Searching the runtime's objects instead of the mirror's own map also finds cameras that
        // were dropped from the map but not destroyed.
        int n = 0;
        for (SceneObject* o : allObjects())
            if (!o->destroyed() && o->name().rfind("Mirror Refl Camera id", 0) == 0) ++n;
        return n;
    }
};

TEST(MirrorMaths, ReflectionMatrixOfAPlane) {
    struct Case {
        Vec4 plane;
        Vec3 point, mirrored;
    } cases[] = {
        {{0, 1, 0, -0.07f}, {0, 2, -5}, {0, -1.86f, -5}},  // flat at height 0, moved out by the offset
        {{0, 1, 0, 0}, {3, -1, 2}, {3, 1, 2}},
        {{1, 0, 0, -2}, {5, 1, 1}, {-1, 1, 1}},             // a wall at x = 2
        {{0.6f, 0.8f, 0, 0}, {0.6f, 0.8f, 0}, {-0.6f, -0.8f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plane " << c.plane.x << " " << c.plane.y << " " << c.plane.z << " "
                                        << c.plane.w);
        Mat4 m(7.0f);  // every element is written
        MirrorReflection::CalculateReflectionMatrix(m, c.plane);
        const float a = c.plane.x, b = c.plane.y, cc = c.plane.z, d = c.plane.w;
        // The expected matrix, row by row: a point p goes to p - 2(n.p + d)n, which needs a unit
        // normal. For the first plane the y row is (0, -1, 0, 0.14), so y = 2 becomes -2 + 0.14 =
        // -1.86. For the wall, x = 5 becomes -5 + 4 = -1.
        const float rows[4][4] = {{1 - 2 * a * a, -2 * a * b, -2 * a * cc, -2 * a * d},
                                  {-2 * b * a, 1 - 2 * b * b, -2 * b * cc, -2 * b * d},
                                  {-2 * cc * a, -2 * cc * b, 1 - 2 * cc * cc, -2 * cc * d},
                                  {0, 0, 0, 1}};
        // glm indexes the column first, so row and column swap places between the two tables.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_NEAR(m[col][r], rows[r][col], 1e-6f) << r << "," << col;
        Vec3 got = Vec3(m * Vec4(c.point, 1));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.mirrored[i], 1e-5f);
        EXPECT_NEAR(glm::determinant(m), -1.0f, 1e-5f);  // a reflection flips handedness
    }
}

// The plane's w is the signed distance of the eye, which is the origin of view space. The surface
// point is moved 0.07 along the normal first, and the side then flips the finished plane: side -1
// gives -1.93, where an offset flipped as well would give -2.07.
TEST_F(Mirror, CameraSpacePlaneFacesTheNormalTimesTheSide) {
    // The viewer at (0, 2, -5) looking along +Z: view space looks along -Z, so the
    // mirror's y = 0.07 lies 1.93 below the eye and the world's +Z is the view's -Z.
    viewerObj.setEulerAngles({0, 0, 0});
    struct Case {
        Vec3 pos, normal;
        float side;
        // For the wall the offset moves z = 1 to 0.93, which is 5.93 ahead of the eye at z = -5;
        // the normal (0, 0, -1) turns into (0, 0, 1) in view space.
        Vec4 want;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 1, {0, 1, 0, 1.93f}},
        {{0, 0, 0}, {0, 1, 0}, -1, {0, -1, 0, -1.93f}},
        {{0, 0, 1}, {0, 0, -1}, 1, {0, 0, 1, 5.93f}},  // a wall 6 m ahead facing the viewer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " normal z " << c.normal.z);
        expectNear(mirror->CameraSpacePlane(viewer, c.pos, c.normal, c.side), c.want);
    }
}

TEST_F(Mirror, OneDrawRendersTheMirroredViewIntoTheTexture) {
    RenderSettings::pixelLightCount = 3;
    mirror->m_ReflectLayers = 0xffffffffu & ~(1u << 7);
    mirror->beforeRender(viewer);

    ASSERT_EQ(drawn.size(), 1u);
    // Copied, not referenced: the second beforeRender below appends to drawn and may move its
    // elements.
    const Drawn d = drawn[0];
    ASSERT_EQ(mirror->reflectionCameras().size(), 1u);
    Camera* refl = mirror->reflectionCameras().at(&viewer);
    EXPECT_EQ(d.camera, refl);
    EXPECT_FALSE(refl->enabled());
    EXPECT_TRUE(refl->object().hiddenInHierarchy());
    EXPECT_EQ(refl->object().name(), "Mirror Refl Camera id" + std::to_string(mirror->instanceId()) + " for " +
                                         std::to_string(viewer.instanceId()));
    EXPECT_NE(refl->object().get<Skybox>(), nullptr);

    // Drawn from (0, -1.86, -5), through the viewer's view times the reflection.
    EXPECT_NEAR(d.position.x, 0, 1e-5f);
    EXPECT_NEAR(d.position.y, -1.86f, 1e-5f);
    EXPECT_NEAR(d.position.z, -5, 1e-5f);
    Mat4 reflection(0.0f);
    MirrorReflection::CalculateReflectionMatrix(reflection, {0, 1, 0, -0.07f});
    // The reflection is applied to the world point first, then the viewer's view. The product has
    // a negative determinant, which reverses triangle winding, so culling has to be inverted
    // during the draw.
    const Mat4 wantView = viewer.worldToCameraMatrix() * reflection;
    for (int i = 0; i < 4; ++i) expectNear(d.view[i], wantView[i]);
    // The near plane is the mirror's surface moved out by the offset: a point of it
    // lands on the near side of the clip cube, a point just below it outside.
    auto ndcZ = [&](Vec3 world) {
        Vec4 clip = d.projection * d.view * Vec4(world, 1);
        return clip.z / clip.w;
    };
    EXPECT_NEAR(ndcZ({0.3f, 0.07f, 2}), -1.0f, 1e-3f);
    // Height 0 is the mirror's own surface, 0.07 behind the shifted plane, so the near plane cuts
    // it off.
    EXPECT_LT(ndcZ({0.3f, 0.0f, 2}), -1.0f);
    EXPECT_GT(ndcZ({0.3f, 0.5f, 2}), -1.0f);

    // Bit 7 was taken out by m_ReflectLayers above, bit 4 by the mirror itself, which leaves
    // 0xffffff6f.
    EXPECT_EQ(d.cullingMask, 0xffffffffu & ~(1u << 7) & ~(1u << 4));
    ASSERT_TRUE(d.target);
    EXPECT_EQ(d.target, mirror->reflectionTexture().get());
    EXPECT_EQ(d.target->name, "__MirrorReflection" + std::to_string(mirror->instanceId()));
    EXPECT_EQ(d.target->width, 256);
    EXPECT_EQ(d.target->height, 256);
    EXPECT_EQ(d.pixelLights, 0);
    EXPECT_TRUE(d.invertCulling);
    EXPECT_TRUE(d.inside);

    // Everything is back after the draw; the material shows the texture.
    EXPECT_EQ(RenderSettings::pixelLightCount, 3);
    EXPECT_FALSE(RenderSettings::invertCulling);
    EXPECT_FALSE(MirrorReflection::insideRendering());
    // The object is back at the viewer's position, so the mirrored one can be seen only from
    // within the hook.
    EXPECT_EQ(refl->object().position(), viewerObj.position());
    EXPECT_EQ(glass->textures.at("_ReflectionTex"), d.target->name);

    // The next frame reuses both.
    mirror->beforeRender(viewer);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].camera, refl);
    EXPECT_EQ(drawn[1].target, d.target);
    EXPECT_EQ(reflectionCameraObjects(), 1);
}

TEST_F(Mirror, ReflectionIsDrawnOnlyWhereTheMirrorCoversTheView) {
    // The origin lies about 21.8 degrees below the horizontal (2 down, 5 ahead), so a viewer
    // tilted down by 30 sees it a little above the centre of the view.
    viewerObj.setEulerAngles({30, 0, 0});
    struct Case {
        const char* what;
        Vec3 size;  // of the mirror's mesh; 0: no mesh
        bool part;
    } cases[] = {{"a 2 m square ahead", {2, 0, 2}, true}, {"a floor round the viewer", {40, 0, 40}, false},
                 {"no mesh", {0, 0, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drawn.clear();
        if (c.size.x > 0) {
            auto m = std::make_shared<Mesh>();
            // Bounds are centred on the object: a size of 2 gives -1 to 1. The 40 m floor reaches
            // back to z = -20, behind the viewer at z = -5, where a corner has no place on the
            // screen, so the whole view is drawn.
            m->boundsMin = -c.size * 0.5f;
            m->boundsMax = c.size * 0.5f;
            rend.mesh = m;
        } else {
            rend.mesh = nullptr;
        }
        mirror->beforeRender(viewer);
        ASSERT_EQ(drawn.size(), 1u);
        // The rect holds its low corner in x, y and its high corner in z, w, as fractions of the
        // view.
        const Vec4 r = drawn[0].drawnPart;
        if (!c.part) {
            EXPECT_EQ(r, Vec4(0, 0, 1, 1));
            continue;
        }
        // The square's centre (the mirror's origin) lies inside, and the rect is a part.
        Vec4 clip = viewer.projectionMatrix(viewer.targetAspect()) * viewer.worldToCameraMatrix() * Vec4(0, 0, 0, 1);
        // After the divide the visible range is -1 to 1, which becomes 0 to 1 here. The viewer has
        // no yaw and stands at x = 0, so at.x is 0.5.
        Vec2 at = Vec2(clip) / clip.w * 0.5f + 0.5f;
        EXPECT_GT(at.x, r.x);
        EXPECT_LT(at.x, r.z);
        EXPECT_GT(at.y, r.y);
        EXPECT_LT(at.y, r.w);
        EXPECT_LT((r.z - r.x) * (r.w - r.y), 0.5f);
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.w, 1);
    }
}

TEST_F(Mirror, PixelLightsAreLeftAloneWhenAsked) {
    RenderSettings::pixelLightCount = 5;
    mirror->m_DisablePixelLights = false;
    mirror->beforeRender(viewer);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].pixelLights, 5);
    EXPECT_EQ(RenderSettings::pixelLightCount, 5);
}

TEST_F(Mirror, CameraModesAreCopied) {
    struct Case {
        Camera::Clear clear;
        bool viewerSky, skyMaterial;
        bool wantSkyEnabled;
    } cases[] = {
        {Camera::Clear::Sky, true, true, true},
        {Camera::Clear::Sky, true, false, false},
        {Camera::Clear::Sky, false, false, false},
    };
    auto skyMat = std::make_shared<Material>();
    Skybox* viewerSky = nullptr;
    // The order of the cases matters: the viewer's sky is added in the first, loses its material
    // in the second and is destroyed for the third. One reflection camera serves all three, so its
    // sky has to be switched off again by a later draw.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "viewer sky " << c.viewerSky << " material " << c.skyMaterial);
        if (c.viewerSky && !viewerSky) viewerSky = &viewerObj.add<Skybox>();
        if (viewerSky) viewerSky->material = c.skyMaterial ? skyMat : nullptr;
        if (!c.viewerSky && viewerSky) {
            destroy(*viewerSky);
            // The frame lets the removal take effect before the mirror looks for a sky on the
            // viewer.
            rt.frame(kDt);
            viewerSky = nullptr;
        }
        viewer.clear = c.clear;
        viewer.clearColour = {0.1f, 0.2f, 0.3f, 1};
        viewer.nearClip = 0.3f;
        viewer.farClip = 250;
        viewer.fieldOfView = 48;
        viewer.aspect = 1.5f;
        viewer.orthographicSize = 7;
        mirror->beforeRender(viewer);
        Camera* refl = mirror->reflectionCameras().at(&viewer);
        EXPECT_EQ(refl->clear, c.clear);
        EXPECT_EQ(refl->clearColour, viewer.clearColour);
        EXPECT_EQ(refl->nearClip, 0.3f);
        EXPECT_EQ(refl->farClip, 250);
        EXPECT_EQ(refl->fieldOfView, 48);
        EXPECT_EQ(refl->aspect, 1.5f);
        EXPECT_EQ(refl->orthographicSize, 7);
        Skybox* sky = refl->object().get<Skybox>();
        EXPECT_EQ(sky->enabled(), c.wantSkyEnabled);
        if (c.wantSkyEnabled) {
            EXPECT_EQ(sky->material, skyMat);
        }
    }
    // With another clear mode the reflection's sky stays as it was.
    Skybox* sky = mirror->reflectionCameras().at(&viewer)->object().get<Skybox>();
    // The third case left this sky off. Turned on by hand, it would go off again if the mirror
    // still applied the viewer's missing sky.
    sky->setEnabled(true);
    viewer.clear = Camera::Clear::Colour;
    mirror->beforeRender(viewer);
    EXPECT_TRUE(sky->enabled());
}

TEST_F(Mirror, NothingIsMadeWithoutAnEnabledRendererAndMaterialOrInsideAReflection) {
    struct Case {
        const char* name;
        bool material, rendererOn, componentOn, inside;
    } cases[] = {
        {"no material", false, true, true, false},
        {"renderer off", true, false, true, false},
        {"component off", true, true, false, false},
        {"inside another reflection", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three switches are set in every case, which undoes the case before, so only the
        // condition named by the case stands in the way.
        rend.setSharedMaterial(c.material ? glass : nullptr);
        rend.setEnabled(c.rendererOn);
        mirror->setEnabled(c.componentOn);
        if (c.inside) {
            // A second mirror seen in the first one's reflection draws nothing.
            SceneObject& other = createObject("Other");
            other.add<MeshRenderer>().setSharedMaterial(glass);
            auto& second = other.add<MirrorReflection>();
            // Replaces the fixture's hook and refers to locals of this block, so this case has to
            // stay last. It plays the renderer meeting the second mirror while the first one's
            // camera draws; a nested draw would add another entry.
            Camera::renderHook = [&](Camera& cam) {
                drawn.push_back({&cam, {}, {}, {}, 0, nullptr, 0, false, true, {}});
                second.beforeRender(cam);
            };
            mirror->beforeRender(viewer);
            EXPECT_EQ(drawn.size(), 1u);
            EXPECT_FALSE(second.reflectionTexture());
            EXPECT_TRUE(second.reflectionCameras().empty());
            continue;
        }
        mirror->beforeRender(viewer);
        EXPECT_TRUE(drawn.empty());
        EXPECT_FALSE(mirror->reflectionTexture());
        EXPECT_TRUE(mirror->reflectionCameras().empty());
        EXPECT_EQ(reflectionCameraObjects(), 0);
    }
}

TEST_F(Mirror, TwoViewersGetTwoCamerasWritingOneTexture) {
    SceneObject& secondObj = createObject("Second");
    secondObj.setPosition({4, 1, 3});
    Camera& second = secondObj.add<Camera>();
    for (int frame = 0; frame < 2; ++frame) {
        mirror->beforeRender(viewer);
        mirror->beforeRender(second);
    }
    ASSERT_EQ(drawn.size(), 4u);
    ASSERT_EQ(mirror->reflectionCameras().size(), 2u);
    Camera* a = mirror->reflectionCameras().at(&viewer);
    Camera* b = mirror->reflectionCameras().at(&second);
    EXPECT_NE(a, b);
    EXPECT_EQ(drawn[0].camera, a);
    EXPECT_EQ(drawn[1].camera, b);
    EXPECT_EQ(drawn[2].camera, a);
    EXPECT_EQ(drawn[3].camera, b);
    // One texture serves both viewers, so a viewer has to use it before the next one's
    // beforeRender draws over it.
    for (const Drawn& d : drawn) EXPECT_EQ(d.target, mirror->reflectionTexture().get());
    // Height 1 is 0.93 above the plane at 0.07 and lands 0.93 below it, at -0.86.
    EXPECT_NEAR(drawn[1].position.y, 2 * 0.07f - 1, 1e-5f);  // (4, 1, 3) mirrored
    EXPECT_EQ(reflectionCameraObjects(), 2);
}

TEST_F(Mirror, TextureIsRemadeWhenItsSizeChanges) {
    mirror->beforeRender(viewer);
    std::weak_ptr<RenderTexture> small = mirror->reflectionTexture();
    Camera* refl = mirror->reflectionCameras().at(&viewer);
    mirror->m_TextureSize = 512;
    EXPECT_EQ(mirror->reflectionTexture()->width, 256);  // not before the next draw
    mirror->beforeRender(viewer);
    EXPECT_TRUE(small.expired());
    EXPECT_EQ(released, std::vector<std::string>{"__MirrorReflection" + std::to_string(mirror->instanceId())});
    const RenderTextureRef& big = mirror->reflectionTexture();
    EXPECT_EQ(big->width, 512);
    EXPECT_EQ(big->height, 512);
    EXPECT_EQ(drawn.back().target, big.get());
    EXPECT_EQ(mirror->reflectionCameras().at(&viewer), refl);  // cameras survive the change
}

TEST_F(Mirror, OnlyMaterialsWithAReflectionPropertyGetTheTexture) {
    auto paint = std::make_shared<Material>();
    paint->textures["_Detail"] = "stripes";
    auto second = std::make_shared<Material>();
    second->textures["_ReflectionTex"] = "old";
    auto mesh = std::make_shared<Mesh>();
    rend.setSharedMaterial(paint);
    // The part without a material has to be passed over without ending the walk: the one after it
    // still gets the texture.
    rend.moreParts = {{mesh, glass}, {mesh, nullptr}, {mesh, second}};
    mirror->beforeRender(viewer);
    const std::string name = mirror->reflectionTexture()->name;
    EXPECT_EQ(paint->textures, (std::map<std::string, std::string>{{"_Detail", "stripes"}}));
    EXPECT_EQ(glass->textures.at("_ReflectionTex"), name);
    EXPECT_EQ(second->textures.at("_ReflectionTex"), name);
}

TEST_F(Mirror, DisablingReleasesEverythingAndTheNextDrawRemakesIt) {
    SceneObject& secondObj = createObject("Second");
    Camera& second = secondObj.add<Camera>();
    mirror->beforeRender(viewer);
    mirror->beforeRender(second);
    std::weak_ptr<RenderTexture> tex = mirror->reflectionTexture();
    ASSERT_EQ(reflectionCameraObjects(), 2);

    for (bool byObject : {false, true}) {
        SCOPED_TRACE(byObject ? "object made inactive" : "component disabled");
        released.clear();
        if (byObject) mirrorObj.setActive(false);
        else mirror->setEnabled(false);
        EXPECT_TRUE(tex.expired());
        EXPECT_EQ(released.size(), 1u);
        EXPECT_TRUE(mirror->reflectionCameras().empty());
        // The cameras leave the map at once, but their objects are counted only after a frame has
        // carried out the destruction.
        rt.frame(kDt);
        EXPECT_EQ(reflectionCameraObjects(), 0);

        if (byObject) mirrorObj.setActive(true);
        else mirror->setEnabled(true);
        mirror->beforeRender(viewer);
        ASSERT_TRUE(mirror->reflectionTexture());
        EXPECT_EQ(mirror->reflectionCameras().size(), 1u);
        EXPECT_EQ(reflectionCameraObjects(), 1);
        tex = mirror->reflectionTexture();
        // Brings back the second camera, so the next round also starts with two of them.
        mirror->beforeRender(second);
    }
}

}  // namespace
