#pragma once
// A flat mirror with a live reflection. Whenever a camera is about to draw the object,
// the scene is drawn once more from that camera's mirror image into a square texture,
// which every material of the object with a "_ReflectionTex" property then shows. The
// mirror plane is the object's local x-z plane through its origin, facing its up axis;
// the oblique near plane of the reflection keeps what lies below it out of the picture.
// One reflection camera per viewing camera and one texture per mirror, made the first
// time they are needed and reused frame after frame; disabling releases them all.
#include <cstdint>
#include <map>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

class MirrorReflection : public ts::Component {
public:
    // Settings the scene may change.
    bool m_DisablePixelLights = true;  // no per-pixel lights while the reflection is drawn
    int m_TextureSize = 256;           // width and height of the reflection texture, pixels
    float m_ClipPlaneOffset = 0.07f;   // the planes moved out of the surface, world units
    uint32_t m_ReflectLayers = 0xffffffffu;  // layers drawn in the reflection (never layer 4)

    static constexpr uint32_t kNeverReflected = 1u << 4;

    void beforeRender(ts::Camera& camera) override;
    void onDisable() override;

    // The reflection of points in `plane` (a, b, c, d): a x + b y + c z + d = 0, (a, b, c)
    // of unit length. Fills every element of the caller's matrix.
    static void CalculateReflectionMatrix(ts::Mat4& reflectionMat, ts::Vec4 plane);
    // The plane through pos + normal * m_ClipPlaneOffset in cam's view space, facing
    // normal * sideSign.
    ts::Vec4 CameraSpacePlane(const ts::Camera& cam, ts::Vec3 pos, ts::Vec3 normal, float sideSign) const;
    // Where the mirror's meshes lie on cam's picture, (x0, y0, x1, y1) in 0..1 from the
    // bottom left, widened by `margin`; the whole picture when that cannot be told.
    ts::Vec4 PartSeen(const ts::Camera& cam, const ts::MeshRenderer& rend, float margin) const;

    // What exists now: the texture (nullptr: none) and the camera made for each viewing camera.
    const ts::RenderTextureRef& reflectionTexture() const { return m_ReflectionTexture; }
    const std::map<ts::Camera*, ts::Camera*>& reflectionCameras() const { return m_ReflectionCameras; }
    // A reflection is being drawn now (by any mirror).
    static bool insideRendering() { return s_InsideRendering; }

private:
    // Makes or reuses the texture and currentCamera's reflection camera.
    void CreateMirrorObjects(ts::Camera& currentCamera, ts::Camera*& reflectionCamera);
    static void UpdateCameraModes(const ts::Camera& src, ts::Camera* dest);

    // Keyed by the viewing camera. The reflection cameras' objects are this mirror's own:
    // hidden, made and destroyed here only, and gone with the scene as the mirror is.
    std::map<ts::Camera*, ts::Camera*> m_ReflectionCameras;
    ts::RenderTextureRef m_ReflectionTexture;
    int m_OldReflectionTextureSize = 0;
    static inline bool s_InsideRendering = false;
};
