/*
 * Draws the scene mirrored into a texture just before a camera draws the mirror. beforeRender()
 * gets the texture and a reflection camera, copies the viewer's settings to it, gives it a
 * mirrored view and a clipped projection, renders, and hands the texture to the materials. Viewers
 * can share one texture because it is redrawn for each of them. The global render settings changed
 * on the way are put back afterwards.
 */
#include "props/MirrorReflection.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/SceneObject.h"

using namespace ts;

void MirrorReflection::beforeRender(Camera& cam) {
    auto* rend = sibling<MeshRenderer>();
    // The flag is shared by all mirrors, so a mirror met while a reflection is being drawn starts
    // none of its own; two facing mirrors would otherwise recurse without end. A return added
    // further down must clear it first.
    if (!enabled() || !rend || !rend->drawn() || !rend->enabled() || s_InsideRendering) return;
    s_InsideRendering = true;

    Camera* reflectionCamera = nullptr;
    CreateMirrorObjects(cam, reflectionCamera);
    Camera& refl = *reflectionCamera;

    const Vec3 pos = object().position();
    const Vec3 normal = glm::normalize(object().up());

    const int oldPixelLightCount = RenderSettings::pixelLightCount;
    if (m_DisablePixelLights) RenderSettings::pixelLightCount = 0;

    UpdateCameraModes(cam, &refl);

    // The plane is moved along the normal by the offset. For a mirror at height 2 facing up, d is
    // -2 - 0.07 = -2.07, and a camera at height 5 is reflected to 2 * 2.07 - 5 = -0.86.
    const float d = -glm::dot(normal, pos) - m_ClipPlaneOffset;
    const Vec4 reflectionPlane(normal, d);
    Mat4 reflection(0.0f);
    CalculateReflectionMatrix(reflection, reflectionPlane);
    const Vec3 oldPos = cam.object().position();
    const Vec3 newPos = Vec3(reflection * Vec4(oldPos, 1.0f));
    // World points are mirrored first and then seen through the viewer's own matrix. This has to
    // be set before CameraSpacePlane() reads it from refl.
    refl.setWorldToCameraMatrix(cam.worldToCameraMatrix() * reflection);

    // Nothing between the reflection camera and the mirror's surface is drawn.
    const Vec4 clipPlane = CameraSpacePlane(refl, pos, normal, 1.0f);
    refl.setProjectionMatrix(cam.calculateObliqueMatrix(clipPlane, cam.targetAspect()));

    refl.cullingMask = m_ReflectLayers & ~kNeverReflected;
    refl.target = m_ReflectionTexture;
    // The texture is looked up where the mirror lies on the viewing camera's picture: only
    // that part of it is drawn.
    refl.drawnPart = PartSeen(cam, *rend, 2.0f / float(std::max(m_TextureSize, 1)));

    // The reflection flips handedness: front faces wind the other way round.
    const bool oldInvert = RenderSettings::invertCulling;
    RenderSettings::invertCulling = true;
    SceneObject& reflObj = refl.object();
    const Vec3 euler = cam.object().eulerAngles();
    reflObj.setPosition(newPos);
    reflObj.setEulerAngles({0, euler.y, euler.z});
    refl.render();
    reflObj.setPosition(oldPos);
    RenderSettings::invertCulling = oldInvert;

    // Uses find() so that only materials already holding the property change; indexing the map
    // would add it to the others.
    auto show = [this](Material* m) {
        if (!m) return;
        auto it = m->textures.find("_ReflectionTex");
        if (it != m->textures.end()) it->second = m_ReflectionTexture->name;
    };
    show(rend->drawn().get());
    for (auto& part : rend->moreParts) show(part.material.get());

    if (m_DisablePixelLights) RenderSettings::pixelLightCount = oldPixelLightCount;
    s_InsideRendering = false;
}

// Projects the eight corners of a box around all the meshes and takes the rect that encloses them.
// Instances are placed apart from that box, so with any present the whole picture is used.
Vec4 MirrorReflection::PartSeen(const Camera& cam, const MeshRenderer& rend, float margin) const {
    const Vec4 whole(0, 0, 1, 1);
    if (!rend.mesh || !rend.instances.empty()) return whole;
    const Mat4 toClip = cam.projectionMatrix(cam.targetAspect()) * cam.worldToCameraMatrix() * object().localToWorld();
    Vec2 lo(1e9f), hi(-1e9f);
    Vec3 b0 = rend.mesh->boundsMin, b1 = rend.mesh->boundsMax;
    for (const auto& part : rend.moreParts)
        if (part.mesh) {
            b0 = glm::min(b0, part.mesh->boundsMin);
            b1 = glm::max(b1, part.mesh->boundsMax);
        }
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the smaller or larger bound on each axis: i = 5 takes b1.x, b0.y and
        // b1.z.
        Vec4 c = toClip * Vec4(i & 1 ? b1.x : b0.x, i & 2 ? b1.y : b0.y, i & 4 ? b1.z : b0.z, 1);
        if (c.w <= 1e-4f) return whole;  // a corner behind the camera: take it all
        Vec2 at = Vec2(c) / c.w * 0.5f + 0.5f;
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
    }
    // A mirror wholly off one side ends up with no area: x from -0.4 to -0.2 clamps to 0 at both
    // ends.
    lo = glm::clamp(lo - margin, Vec2(0.0f), Vec2(1.0f));
    hi = glm::clamp(hi + margin, Vec2(0.0f), Vec2(1.0f));
    return {lo.x, lo.y, std::max(hi.x, lo.x), std::max(hi.y, lo.y)};
}

void MirrorReflection::onDisable() {
    if (m_ReflectionTexture) RenderTexture::release(m_ReflectionTexture);
    for (auto& [viewer, refl] : m_ReflectionCameras)
        if (refl) {
            refl->target = nullptr;  // the texture goes now, the object at the end of the frame
            destroy(refl->object());
        }
    // Emptied so that a mirror enabled again makes new cameras instead of finding pointers to
    // destroyed ones.
    m_ReflectionCameras.clear();
}

void MirrorReflection::CreateMirrorObjects(Camera& currentCamera, Camera*& reflectionCamera) {
    reflectionCamera = nullptr;
    // A changed m_TextureSize takes effect at the next draw; beforeRender() sets the target each
    // time, so existing reflection cameras pick up the new texture.
    if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
        if (m_ReflectionTexture) RenderTexture::release(m_ReflectionTexture);
        // Square and small; the renderer gives every render texture a 16-bit depth buffer.
        m_ReflectionTexture = std::make_shared<RenderTexture>(RenderTexture{
            "__MirrorReflection" + std::to_string(instanceId()), m_TextureSize, m_TextureSize});
        m_OldReflectionTextureSize = m_TextureSize;
    }

    auto found = m_ReflectionCameras.find(&currentCamera);
    if (found != m_ReflectionCameras.end() && found->second) reflectionCamera = found->second;
    if (reflectionCamera) return;

    SceneObject& go = createObject("Mirror Refl Camera id" + std::to_string(instanceId()) + " for " +
                                   std::to_string(currentCamera.instanceId()));
    go.setHiddenInHierarchy(true);
    reflectionCamera = &go.add<Camera>();
    go.add<Skybox>();
    // Drawn only when the render hook asks.
    reflectionCamera->setEnabled(false);
    go.setPosition(object().position());
    go.setRotation(object().rotation());
    m_ReflectionCameras[&currentCamera] = reflectionCamera;
}

// Runs for each reflection, so a change to the viewer, such as a zoom, carries over. A viewer
// without a sky material switches the copy's skybox off, so that no earlier sky stays in the
// reflection.
void MirrorReflection::UpdateCameraModes(const Camera& src, Camera* dest) {
    if (!dest) return;
    dest->clear = src.clear;
    dest->clearColour = src.clearColour;
    if (src.clear == Camera::Clear::Sky) {
        const Skybox* sky = src.object().get<Skybox>();
        Skybox* mysky = dest->object().get<Skybox>();
        if (mysky) {
            if (!sky || !sky->material) {
                mysky->setEnabled(false);
            } else {
                mysky->setEnabled(true);
                mysky->material = sky->material;
            }
        }
    }
    dest->farClip = src.farClip;
    dest->nearClip = src.nearClip;
    dest->orthographic = src.orthographic;
    dest->fieldOfView = src.fieldOfView;
    dest->aspect = src.aspect;
    dest->orthographicSize = src.orthographicSize;
}

// Maps p to p - 2 (n.p + d) n. The normal must have unit length: (0, 1, 0) gives m[1][1] = -1, a
// plain flip, while (0, 2, 0) would give -7 and stretch the picture.
void MirrorReflection::CalculateReflectionMatrix(Mat4& m, Vec4 plane) {
    // Mat4 is indexed [column][row].
    const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
    m[0][0] = 1 - 2 * a * a;
    m[1][0] = -2 * a * b;
    m[2][0] = -2 * a * c;
    m[3][0] = -2 * a * d;

    m[0][1] = -2 * b * a;
    m[1][1] = 1 - 2 * b * b;
    m[2][1] = -2 * b * c;
    m[3][1] = -2 * b * d;

    m[0][2] = -2 * c * a;
    m[1][2] = -2 * c * b;
    m[2][2] = 1 - 2 * c * c;
    m[3][2] = -2 * c * d;

    m[0][3] = 0;
    m[1][3] = 0;
    m[2][3] = 0;
    m[3][3] = 1;
}

// The normal is transformed with w = 0 so that the camera's position does not shift it. The last
// term makes the plane equation zero at cpos: a point at z = -5 with normal (0, 0, 1) gives (0, 0,
// 1, 5).
Vec4 MirrorReflection::CameraSpacePlane(const Camera& cam, Vec3 pos, Vec3 normal, float sideSign) const {
    const Vec3 offsetPos = pos + normal * m_ClipPlaneOffset;
    const Mat4 m = cam.worldToCameraMatrix();
    const Vec3 cpos = Vec3(m * Vec4(offsetPos, 1.0f));
    const Vec3 cnormal = glm::normalize(Vec3(m * Vec4(normal, 0.0f))) * sideSign;
    return {cnormal, -glm::dot(cpos, cnormal)};
}
