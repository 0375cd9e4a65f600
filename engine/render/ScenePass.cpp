#include "engine/render/ScenePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ts::render {

// The six planes of a view-projection, for culling bounding spheres.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    bool sees(Vec3 c, float r) const {
        for (auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

namespace {

constexpr int kShadowSize = 1024;
// A thing whose bounding sphere's radius on the picture is under this many pixels is not drawn.
constexpr float kSpeckPixels = 0.5f;

Mat4 modelOf(const SceneObject& o) { return o.localToWorld(); }

// Calls f with the world matrix of each place the renderer draws its mesh at.
template <typename F>
void forEachPlace(const MeshRenderer& mr, const Mat4& model, F&& f) {
    if (mr.instances.empty()) {
        f(model);
        return;
    }
    for (const Mat4& local : mr.instances) f(model * local);
}

// Calls f with each mesh the renderer draws and its material: its own, then its other parts.
template <typename F>
void forEachPart(const MeshRenderer& mr, F&& f) {
    if (mr.mesh) f(mr.mesh, mr.drawn().get());
    for (const auto& p : mr.moreParts)
        if (p.mesh) f(p.mesh, p.material.get());
}

// A depth texture of the shadow map's size with a framebuffer drawing into it.
void makeShadowMap(GLuint& tex, GLuint& fbo) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler with linear filtering: each tap blends 2x2 texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

float maxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

}  // namespace

ScenePass::ScenePass(Shaders& shaders, GpuCache& gpu, const Frame& frame, const Screen& screen, FrameStats& stats,
                     bool gles)
    : shaders_(shaders), gpu_(gpu), frame_(frame), screen_(screen), stats_(stats), gles_(gles) {
    glGenVertexArrays(1, &skyVao_);
    makeShadowMap(shadowTex_, shadowFbo_);
    makeShadowMap(stillTex_, stillFbo_);
    shownShadow_ = shadowTex_;
}

void ScenePass::spend(long triangles) {
    if (flushBudget_ <= 0) return;
    sinceFlush_ += triangles + kDrawCost;
    if (sinceFlush_ < flushBudget_) return;
    glFlush();
    sinceFlush_ = 0;
}

void ScenePass::drawItems(std::vector<DrawItem>& items, const ProgramFor& programFor, Order order) {
    bool shadowPass = !programFor;
    if (items.empty()) return;
    const LitProgram* prog = nullptr;
    bool progShiny = false, progShadowed = false, progAdded = false;
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
    });
    // One instanced draw per mesh and material. Front to back lets the depth test skip
    // shading what is hidden; very large things (grounds) go last, smallest first.
    groups_.clear();
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        float nearest = items[i].depth, largest = items[i].size;
        bool reach = items[i].inShadowReach;
        while (j < items.size() && items[j].mesh == items[i].mesh && items[j].material == items[i].material) {
            nearest = std::min(nearest, items[j].depth);
            largest = std::max(largest, items[j].size);
            reach = reach || items[j].inShadowReach;
            ++j;
        }
        float key = 0;
        if (order == Order::FrontToBack) key = largest > 25 ? 1e6f + largest : nearest;
        else if (order == Order::BackToFront) key = -nearest;
        groups_.push_back({i, j - i, key, reach});
        i = j;
    }
    // Ties keep their order by their first item (stable_sort would take a buffer from the
    // heap on every call).
    if (order != Order::Any)
        std::sort(groups_.begin(), groups_.end(),
                  [](const Group& a, const Group& b) { return a.key != b.key ? a.key < b.key : a.first < b.first; });
    instanceData_.resize(items.size() * 16);
    size_t at = 0;
    for (auto& g : groups_)
        for (size_t k = 0; k < g.count; ++k, ++at) std::memcpy(&instanceData_[at * 16], &items[g.first + k].model[0][0], 64);
    gpu_.uploadInstances(instanceData_.data(), instanceData_.size() * sizeof(float));
    const Material* boundMat = reinterpret_cast<const Material*>(1);
    at = 0;
    for (auto& g : groups_) {
        const DrawItem& it = items[g.first];
        static const Material kDefault{};
        const Material& m = it.material ? *it.material : kDefault;
        // Glossy materials take the variant with the sun's highlight. The variant without the
        // sun's shadow (which samples the shadow map four times a pixel, the costliest part
        // of the lit surface) for what lies wholly past the shadows' reach, where they have
        // faded to nothing. Light added to what lies beneath (the lamp's own, never shadowed
        // from the sun) takes its own program, lit and fogged per vertex.
        bool light = m.blend == Material::Blend::Light;
        bool shiny = !light && m.shine > 0;
        bool shadowed = !light && g.inShadowReach;
        bool newProgram = !prog || shiny != progShiny || shadowed != progShadowed || light != progAdded;
        if (!shadowPass && (it.material != boundMat || newProgram)) {
            boundMat = it.material;
            if (newProgram) {
                prog = &programFor(shiny, shadowed, light);
                progShiny = shiny;
                progShadowed = shadowed;
                progAdded = light;
            }
            glUniform4f(prog->colour, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
            glUniform3f(prog->emission, m.emission.r, m.emission.g, m.emission.b);
            glUniform1f(prog->shine, m.shine);
            if (prog->reflectivity >= 0) glUniform1f(prog->reflectivity, m.reflectivity);
            // Light added to what lies beneath fades to nothing in the fog.
            const Atmosphere& air = RenderSettings::atmosphere;
            glUniform4f(prog->fog, light ? 0 : air.fogColour.r, light ? 0 : air.fogColour.g, light ? 0 : air.fogColour.b,
                        air.fogDensity);
            glUniform4f(prog->uvST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                        m.mainTextureOffset.y);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, gpu_.texture(m.mainTexture));
            if (prog->reflection >= 0) {
                Target* rt = gpu_.reflectionOf(m);
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, rt ? rt->colour : 0);
            }
            bool blend = m.colour.a < 0.999f || light;
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            if (light) glBlendFunc(GL_ONE, GL_ONE);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindVertexArray(it.mesh->vao);
        if (gpu_.baseInstance()) {
            if (gles_)
                glDrawElementsInstancedBaseInstanceEXT(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr,
                                                       GLsizei(g.count), GLuint(at));
            else
                glDrawElementsInstancedBaseInstance(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr,
                                                    GLsizei(g.count), GLuint(at));
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, gpu_.instanceBuffer());
            for (int k = 0; k < 4; ++k)
                glVertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, 64, (void*)(at * 64 + size_t(k) * 16));
            glDrawElementsInstanced(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(g.count));
        }
        ++stats_.drawCalls;
        spend(long(it.mesh->count / 3) * long(g.count));
        stats_.triangles += long(it.mesh->count / 3) * long(g.count);
        if (shadowPass) stats_.shadowTriangles += long(it.mesh->count / 3) * long(g.count);
        at += g.count;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

ScenePass::TexelRect ScenePass::drawCasters(const Frustum& fr, bool still) {
    std::vector<DrawItem>& items = shadowItems_;
    items.clear();
    // The sun's view is orthographic: a sphere covers a square of its radius in texels
    // around its centre, two texels more for rounding.
    TexelRect rect{kShadowSize, kShadowSize, 0, 0};
    auto cover = [&](Vec3 c, float r) {
        Vec4 p = lightViewProj_ * Vec4(c, 1);
        float x = (p.x * 0.5f + 0.5f) * kShadowSize, y = (p.y * 0.5f + 0.5f) * kShadowSize;
        float k = r / shadowTexel_ + 2;
        rect.x0 = std::min(rect.x0, std::max(0, int(std::floor(x - k))));
        rect.y0 = std::min(rect.y0, std::max(0, int(std::floor(y - k))));
        rect.x1 = std::max(rect.x1, std::min(kShadowSize, int(std::ceil(x + k))));
        rect.y1 = std::max(rect.y1, std::min(kShadowSize, int(std::ceil(y + k))));
    };
    for (auto* mr : frame_.renderers) {
        if (!mr->castShadows) continue;
        if (casters_[mr].inStill != still) continue;
        Mat4 m = modelOf(mr->object());
        forEachPart(*mr, [&](const MeshRef& mesh, const Material*) {
            GpuMesh* g = gpu_.mesh(mesh);
            if (!g) return;
            forEachPlace(*mr, m, [&](const Mat4& at) {
                Vec3 c = Vec3(at * Vec4(g->centre, 1));
                float r = g->radius * maxScale(at);
                if (!fr.sees(c, r)) return;
                items.push_back({g, nullptr, at, true});
                cover(c, r);
            });
        });
    }
    if (items.empty()) return {};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shaders_.shadow.id);
    glUniformMatrix4fv(shaders_.shadow.loc("uLightViewProj"), 1, GL_FALSE, &lightViewProj_[0][0]);
    drawItems(items, {});
    glDisable(GL_POLYGON_OFFSET_FILL);
    return rect;
}

void ScenePass::renderShadowMap(const Camera* main) {
    shadowValid_ = false;
    if (!RenderSettings::shadows || !main) return;
    const ts::Light* sun = nullptr;
    for (auto* l : frame_.lights)
        if (l->kind == ts::Light::Kind::Directional && l->shadows) {
            sun = l;
            break;
        }
    if (!sun) return;
    Vec3 dir = glm::normalize(sun->object().forward());
    // Fitted to the view: a sphere around the main camera's view up to the shadow
    // distance, so every texel is spent on what is seen. The sphere keeps its size as
    // the camera turns and its centre moves in steps of whole texels, so edges do not
    // crawl; it is a little larger than the view's, so that the map of still casters
    // serves while the view moves within a step.
    const Camera& cam = *main;
    float far = std::min(std::max(RenderSettings::atmosphere.shadowDistance, 5.0f), cam.farClip);
    float near = cam.nearClip;
    float tanY = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    float aspect = float(screen_.width) / float(std::max(screen_.height, 1));
    float k = tanY * tanY * (1 + aspect * aspect);  // squared slope of a frustum corner
    // The smallest sphere through the near and far corners, its centre on the view axis.
    float along = std::min(far, 0.5f * (far + near) * (1 + k));
    float viewRadius = std::sqrt((far - along) * (far - along) + far * far * k);
    constexpr int kStepTexels = 48;  // the centre's step; moving it within one is covered by the margin
    float radius = viewRadius * 1.1f;
    float texel = 2 * radius / float(kShadowSize);
    float step = texel * kStepTexels;  // 0.094 radius: its half diagonal, 0.081, lies inside the margin
    Vec3 eye = cam.object().position();
    Vec3 centre = eye + glm::normalize(cam.object().forward()) * along;
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(Vec3(0.0f), dir, up);
    Vec3 c = Vec3(view * Vec4(centre, 1));
    c = glm::floor(c / step + 0.5f) * step;
    // Casters up to 150 m towards the sun still throw their shadow in.
    Mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - radius - 150.0f,
                           -c.z + radius);
    lightViewProj_ = proj * view;
    shadowTexel_ = texel;
    Frustum fr(lightViewProj_);

    // Which casters stand still: unmoved for half a second. The still casters' map is
    // drawn again when the region moved on, one of the casters in it moved or went, or
    // one more caster came to stand still.
    constexpr long kStillFrames = 30;
    ++shadowFrame_;
    ShadowView sv{dir, c, radius};
    bool redraw = !stillValid_ || !(sv == stillView_);
    size_t stillSeen = 0;
    bool moving = false;
    for (auto* mr : frame_.renderers) {
        if (!mr->castShadows) continue;
        const Mat4 m = modelOf(mr->object());
        float shape = float(mr->moreParts.size());
        for (const auto& part : mr->moreParts) shape += float(reinterpret_cast<uintptr_t>(part.mesh.get()) % 9973);
        for (const Mat4& at : mr->instances) shape += at[3].x + 2 * at[3].y + 3 * at[3].z + at[0].x + at[2].z;
        auto [it, fresh] = casters_.try_emplace(mr);
        CasterState& st = it->second;
        bool sameMesh = !st.mesh.owner_before(mr->mesh) && !mr->mesh.owner_before(st.mesh);
        if (fresh || st.model != m || !sameMesh || st.shape != shape) {
            if (!fresh && st.inStill) redraw = true;
            st = {m, mr->mesh, shape, shadowFrame_, shadowFrame_, false};
        }
        st.seen = shadowFrame_;
        if (st.inStill) ++stillSeen;
        else if (shadowFrame_ - st.still >= kStillFrames) redraw = true;
        else moving = true;
    }
    if (stillSeen != stillCount_) redraw = true;  // one of them went
    for (auto it = casters_.begin(); it != casters_.end();)
        it = it->second.seen != shadowFrame_ ? casters_.erase(it) : std::next(it);

    if (redraw) {
        stillCount_ = 0;
        moving = false;
        for (auto& [mr, st] : casters_) {
            st.inStill = shadowFrame_ - st.still >= kStillFrames;
            if (st.inStill) ++stillCount_;
            else moving = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(fr, true);
        stillView_ = sv;
        stillValid_ = true;
        movedCopyValid_ = false;
    }
    shownShadow_ = stillTex_;
    if (moving) {
        // The still ones copied, the moving ones over them. Where the still map has not
        // changed, only what the moving ones covered last time is copied back.
        TexelRect copy = movedCopyValid_ ? movedRect_ : TexelRect{0, 0, kShadowSize, kShadowSize};
        if (!copy.empty()) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
            glBlitFramebuffer(copy.x0, copy.y0, copy.x1, copy.y1, copy.x0, copy.y0, copy.x1, copy.y1,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowSize, kShadowSize);
        movedRect_ = drawCasters(fr, false);
        movedCopyValid_ = true;
        shownShadow_ = shadowTex_;
    }
    shadowValid_ = true;
    // Shaded while the cameras' lists are made.
    if (flushBudget_ > 0) glFlush();
    sinceFlush_ = 0;
}

void ScenePass::drawSky(Camera& cam, const Mat4& viewProj, Vec3 sunDir, Vec3 sunColour) {
    const Atmosphere& air = RenderSettings::atmosphere;
    Color zenith{0.32f, 0.55f, 0.85f, 1};
    const Skybox* box = cam.object().get<Skybox>();
    MaterialRef mat = box && box->enabled() && box->material ? box->material : RenderSettings::skybox;
    if (mat) zenith = mat->colour;
    Vec3 z(zenith.r, zenith.g, zenith.b);
    Vec3 horizon = air.horizon.a > 0 ? Vec3(air.horizon.r, air.horizon.g, air.horizon.b)
                                     : glm::mix(z, Vec3(0.9f, 0.93f, 0.97f), 0.45f);
    // With fog the ground beyond the last surface is the fog; without, a darker horizon.
    Vec3 ground = air.fogDensity > 0 ? Vec3(air.fogColour.r, air.fogColour.g, air.fogColour.b) : horizon * 0.55f;
    Mat4 inv = glm::inverse(viewProj);
    Program& sky = shaders_.sky;
    glUseProgram(sky.id);
    glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3f(sky.loc("uZenith"), z.x, z.y, z.z);
    glUniform3f(sky.loc("uHorizon"), horizon.x, horizon.y, horizon.z);
    glUniform3f(sky.loc("uGround"), ground.x, ground.y, ground.z);
    glUniform3f(sky.loc("uSunDir"), -sunDir.x, -sunDir.y, -sunDir.z);
    Vec3 glow = glm::min(sunColour, Vec3(1.0f));
    glUniform4f(sky.loc("uSunGlow"), glow.x, glow.y, glow.z, air.sunGlow);
    bool clouds = !air.clouds.empty() && air.cloudCover > 0;
    glUniform4f(sky.loc("uClouds"), air.cloudColour.r, air.cloudColour.g, air.cloudColour.b,
                clouds ? std::clamp(air.cloudCover, 0.0f, 1.0f) : 0.0f);
    // The clouds drift slowly with the game's time.
    float t = Runtime::exists() ? float(std::fmod(Runtime::current().time(), 10000.0)) : 0.0f;
    glUniform2f(sky.loc("uCloudDrift"), t * 0.0021f, t * 0.0008f);
    glUniform1i(sky.loc("uCloudTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu_.texture(clouds ? air.clouds : "white"));
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void ScenePass::drawParticles(Camera& cam, const Mat4& viewProj, const Mat4& view, Vec3 sunColour,
                              float pixelsPerMetre, int w, int h, bool scissored) {
    const Vec3 eye(glm::inverse(view)[3]);
    // A point is dropped whole once its centre leaves the view, so a large flake would
    // vanish at the picture's edge while half of it still shows: they are drawn into a
    // view wider by a margin all round, at the same places, cut at the picture's edge.
    constexpr int kMargin = 64;
    const Vec3 squeeze(float(w) / float(w + 2 * kMargin), float(h) / float(h + 2 * kMargin), 1);
    const Mat4 wider = glm::scale(Mat4(1.0f), squeeze) * viewProj;
    const Atmosphere& air = RenderSettings::atmosphere;
    const Color amb = RenderSettings::ambient;
    // Light falls on a flake from every side: the sky's and about half the sun's; at night
    // the lamps and headlights catch them, so they never go quite dark.
    const Vec3 light = glm::clamp(Vec3(amb.r, amb.g, amb.b) + sunColour * 0.5f, Vec3(0.45f), Vec3(1.2f));
    const float t = Runtime::exists() ? float(std::fmod(Runtime::current().time(), 3600.0)) : 0.0f;
    bool bound = false;
    for (const ParticleField* pf : frame_.particles) {
        if (!(cam.cullingMask & (1u << (uint32_t(pf->object().layer()) & 31u)))) continue;
        if (!(pf->extent.x > 0 && pf->extent.y > 0 && pf->extent.z > 0)) continue;
        Program& prog = shaders_.particles();
        if (!bound) {
            glUseProgram(prog.id);
            glUniformMatrix4fv(prog.loc("uViewProj"), 1, GL_FALSE, &wider[0][0]);
            glUniform3f(prog.loc("uEye"), eye.x, eye.y, eye.z);
            glUniform1f(prog.loc("uPixelsPerMetre"), pixelsPerMetre);
            glViewport(-kMargin, -kMargin, w + 2 * kMargin, h + 2 * kMargin);
            if (!scissored) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, w, h);
            }
            glUniform2f(prog.loc("uFog"), air.fogStart, air.fogDensity);
            glUniform3f(prog.loc("uFogColour"), air.fogColour.r, air.fogColour.g, air.fogColour.b);
            glUniform3f(prog.loc("uLight"), light.x, light.y, light.z);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            // OpenGL ES always takes a point's size from its vertex stage.
            if (!gles_) glEnable(GL_PROGRAM_POINT_SIZE);
            if (!particleVao_) glGenVertexArrays(1, &particleVao_);
            glBindVertexArray(particleVao_);
            bound = true;
        }
        const Vec3 centre = eye + Vec3(0, pf->above, 0);
        glUniform3f(prog.loc("uCentre"), centre.x, centre.y, centre.z);
        glUniform3f(prog.loc("uExtent"), pf->extent.x, pf->extent.y, pf->extent.z);
        glUniform3f(prog.loc("uFall"), pf->fall.x, pf->fall.y, pf->fall.z);
        glUniform3f(prog.loc("uTimeSway"), t, pf->sway, pf->size);
        glUniform4f(prog.loc("uColour"), pf->colour.r, pf->colour.g, pf->colour.b, pf->colour.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpu_.texture(pf->texture));
        glDrawArrays(GL_POINTS, 0, GLsizei(pf->count));
        spend(long(pf->count));  // a point about as dear as a triangle
        ++stats_.drawCalls;
        ++stats_.particleDraws;
    }
    if (!bound) return;
    glViewport(0, 0, w, h);
    if (!scissored) glDisable(GL_SCISSOR_TEST);
    if (!gles_) glDisable(GL_PROGRAM_POINT_SIZE);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void ScenePass::renderCamera(Camera& cam) {
    ++stats_.cameras;
    Target* tgt = cam.target ? gpu_.target(cam.target) : nullptr;
    int w = tgt ? tgt->width : screen_.width, h = tgt ? tgt->height : screen_.height;
    float aspect = float(w) / float(std::max(h, 1));
    Mat4 view = cam.worldToCameraMatrix();
    Mat4 proj = cam.projectionMatrix(aspect);
    Mat4 viewProj = proj * view;
    Vec3 eye = Vec3(glm::inverse(view)[3]);

    // Visible renderers; their render hooks run before anything is bound, since a hook
    // may draw another camera (a mirror) first. Scratch lists per nesting level.
    size_t level = size_t(depthOfNesting_);
    while (scratch_.size() <= level) scratch_.emplace_back();
    std::vector<MeshRenderer*>& visible = scratch_[level].visible;
    std::vector<DrawItem>& items = scratch_[level].items;
    std::vector<DrawItem>& mirrorItems = scratch_[level].mirrorItems;
    std::vector<DrawItem>& plainItems = scratch_[level].plainItems;
    std::vector<DrawItem>& blendItems = scratch_[level].blendItems;
    plainItems.clear();
    blendItems.clear();
    visible.clear();
    items.clear();
    mirrorItems.clear();
    // Culled to the part of the picture drawn: its rect in clip space stretched to the whole.
    const Vec4 part = glm::clamp(cam.drawnPart, Vec4(0.0f), Vec4(1.0f));
    const bool partial = part != Vec4(0, 0, 1, 1);
    Mat4 toPart(1.0f);
    if (partial) {
        Vec2 lo = Vec2(part.x, part.y) * 2.0f - 1.0f, hi = Vec2(part.z, part.w) * 2.0f - 1.0f;
        Vec2 size = glm::max(hi - lo, Vec2(1e-4f));
        toPart[0][0] = 2 / size.x;
        toPart[1][1] = 2 / size.y;
        toPart[3][0] = -(lo.x + hi.x) / size.x;
        toPart[3][1] = -(lo.y + hi.y) / size.y;
    }
    Frustum fr(toPart * viewProj);
    for (auto* mr : frame_.renderers) {
        SceneObject& o = mr->object();
        if (!(cam.cullingMask & (1u << (uint32_t(o.layer()) & 31u)))) continue;
        GpuMesh* g = gpu_.mesh(mr->mesh);
        if (!g) continue;
        Mat4 m = modelOf(o);
        // Renderers drawn at several places or with several parts are culled piece by piece below.
        if (mr->instances.empty() && mr->moreParts.empty() && !fr.sees(Vec3(m * Vec4(g->centre, 1)), g->radius * maxScale(m)))
            continue;
        visible.push_back(mr);
    }
    cam.setTargetAspect(aspect);
    // Distance along the view (the clip-space w the lit stage fades shadows by) and the
    // distance past which the shadows have faded out.
    const Vec4 depthRow(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    const float depthRowScale = glm::length(Vec3(depthRow));
    const float shadowReach = std::max(RenderSettings::atmosphere.shadowDistance, 5.0f);
    // Pixels per metre at unit distance along the view, for the size of a thing on the picture.
    // Zero for a camera without perspective: nothing is left out for its size there.
    const float pixelsPerMetre = depthRowScale > 0 ? std::abs(proj[1][1]) * 0.5f * float(h) : 0.0f;
    ++depthOfNesting_;
    for (auto* mr : visible) {
        if (!mr->activeAndEnabled()) continue;
        for (auto& c : mr->object().components())
            if (c->enabled()) c->beforeRender(cam);
    }
    --depthOfNesting_;

    for (auto* mr : visible) {
        if (!mr->activeAndEnabled() || !mr->mesh) continue;  // a hook may have switched it off
        bool several = !mr->instances.empty() || !mr->moreParts.empty();
        Mat4 model = modelOf(mr->object());
        forEachPart(*mr, [&](const MeshRef& mesh, const Material* mat) {
            GpuMesh* g = gpu_.mesh(mesh);
            if (!g) return;
            // Plain colours, textured, planar mirrors and see-through ones each draw on their own.
            std::vector<DrawItem>* list = &items;
            if (mat && gpu_.reflectionOf(*mat)) list = &mirrorItems;
            else if (mat && (mat->colour.a < 0.999f || mat->blend == Material::Blend::Light)) list = &blendItems;
            else if (!mat || mat->mainTexture.empty() || mat->mainTexture == "white") list = &plainItems;
            // Opaque things without a light of their own may be left out where they would
            // cover less than a pixel; lights and glows stay, as a bright speck shows.
            const bool dim = list != &blendItems && list != &mirrorItems &&
                             (!mat || std::max({mat->emission.r, mat->emission.g, mat->emission.b}) <= 0.0f);
            forEachPlace(*mr, model, [&](const Mat4& m) {
                Vec3 c = Vec3(m * Vec4(g->centre, 1));
                float r = g->radius * maxScale(m);
                if (several && !fr.sees(c, r)) return;
                // Radius on the picture over pixelsPerMetre: the bounds seen from their nearest point.
                const float along = glm::dot(depthRow, Vec4(c, 1)) / depthRowScale;
                const bool sized = pixelsPerMetre > 0 && along > r;
                if (dim && sized && r * pixelsPerMetre < kSpeckPixels * (along - r)) return;
                // Small on the picture: the mesh's stand-ins, while they are small enough.
                GpuMesh* shown = g;
                if (sized)
                    for (const Mesh* at = mesh.get(); at->simpler && r * pixelsPerMetre < at->simplerBelow * (along - r);
                         at = at->simpler.get())
                        if (GpuMesh* s = gpu_.mesh(at->simpler)) shown = s;
                // Seen from outside its bounds, without the faces that look away.
                if (shown->splitsByFacing && pixelsPerMetre > 0)
                    shown = gpu_.facing(*shown, Vec3(glm::inverse(m) * Vec4(eye, 1)));
                // Nearest along the view: what the lit stage takes for its depth.
                bool reach = glm::dot(depthRow, Vec4(c, 1)) - r * depthRowScale < shadowReach;
                list->push_back({shown, mat, m, mr->castShadows, glm::length(c - eye), r, reach});
            });
        });
    }
    size_t drawn = items.size() + plainItems.size() + mirrorItems.size() + blendItems.size();
    stats_.objectsDrawn += int(drawn);
    // A depth-only camera with nothing to draw leaves the picture as it is.
    if (drawn == 0 && cam.clear == Camera::Clear::DepthOnly) return;

    glBindFramebuffer(GL_FRAMEBUFFER, tgt ? tgt->fbo : screen_.fbo);
    glViewport(0, 0, w, h);
    sinceFlush_ = 0;  // a change of target flushes
    if (partial) {
        // Whole pixels round the part; clears and draws stay inside.
        int x0 = int(std::floor(part.x * float(w))), y0 = int(std::floor(part.y * float(h)));
        int x1 = int(std::ceil(part.z * float(w))), y1 = int(std::ceil(part.w * float(h)));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    glDepthMask(GL_TRUE);
    if (cam.clear == Camera::Clear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        Color c = cam.clearColour;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise around their outward normals; the view flips z
    // (+Z forward on screen), so front faces reach the screen clockwise.
    bool invert = cam.invertCulling != RenderSettings::invertCulling;
    glFrontFace(invert ? GL_CCW : GL_CW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Sun: the first directional light, or a default one for scenes without.
    Vec3 sunDir = glm::normalize(Vec3(-0.4f, -1.0f, -0.3f));
    Vec3 sunColour(0.8f);
    bool sunShadows = false;
    std::vector<LocalLight>& local = scratch_[level].lights;
    local.clear();
    for (auto* l : frame_.lights) {
        if (l->kind == ts::Light::Kind::Directional) {
            sunDir = glm::normalize(l->object().forward());
            sunColour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
            sunShadows = l->shadows && shadowValid_;
            break;
        }
    }
    // Point and spot lights whose reach is in view, nearest first.
    for (auto* l : frame_.lights) {
        if (l->kind == ts::Light::Kind::Directional || l->intensity <= 0 || l->range <= 0) continue;
        LocalLight L;
        L.pos = l->object().position();
        L.range = l->range;
        if (!fr.sees(L.pos, L.range)) continue;
        L.colour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
        L.dir = glm::normalize(l->object().forward());
        L.cosHalf = l->kind == ts::Light::Kind::Spot ? std::cos(glm::radians(l->spotAngle * 0.5f)) : -2.0f;
        L.distance = glm::length(L.pos - eye);
        local.push_back(L);
    }
    std::sort(local.begin(), local.end(), [](const LocalLight& a, const LocalLight& b) { return a.distance < b.distance; });
    int n = std::clamp(RenderSettings::pixelLightCount, 0, kMaxLights);
    n = std::min(n, int(local.size()));
    Vec4 pos[kMaxLights], col[kMaxLights], dir[kMaxLights];
    for (int i = 0; i < n; ++i) {
        pos[i] = Vec4(local[size_t(i)].pos, local[size_t(i)].range);
        col[i] = Vec4(local[size_t(i)].colour, 1);
        dir[i] = Vec4(local[size_t(i)].dir, local[size_t(i)].cosHalf);
    }
    // The next ones per vertex; the slots left over light nothing.
    Vec4 vpos[kMaxVertexLights], vcol[kMaxVertexLights], vdir[kMaxVertexLights];
    for (int i = 0; i < kMaxVertexLights; ++i) {
        size_t k = size_t(n + i);
        bool used = k < local.size();
        vpos[i] = used ? Vec4(local[k].pos, local[k].range) : Vec4(0, 0, 0, 1);
        vcol[i] = used ? Vec4(local[k].colour, 1) : Vec4(0);
        vdir[i] = used ? Vec4(local[k].dir, local[k].cosHalf) : Vec4(0, 0, 1, -2);
    }
    // Binds a lit program (or the mirror's) with this camera's view and lights.
    auto useProgram = [&](const LitProgram& lit) -> const LitProgram& {
        glUseProgram(lit.id);
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, &lightViewProj_[0][0]);
        Color amb = RenderSettings::ambient;
        glUniform3f(lit.ambient, amb.r, amb.g, amb.b);
        glUniform3f(lit.sunDir, sunDir.x, sunDir.y, sunDir.z);
        glUniform3f(lit.sunColour, sunColour.x, sunColour.y, sunColour.z);
        glUniform3f(lit.eye, eye.x, eye.y, eye.z);
        const Atmosphere& air = RenderSettings::atmosphere;
        glUniform2f(lit.fogShadow, air.fogStart, std::max(air.shadowDistance, 5.0f));
        glUniform1f(lit.shadowTexel, shadowTexel_);
        glUniform1f(lit.shadowStep, 1.0f / float(kShadowSize));
        if (n > 0) {
            glUniform4fv(lit.lightPos, n, &pos[0][0]);
            glUniform4fv(lit.lightColour, n, &col[0][0]);
            glUniform4fv(lit.lightDir, n, &dir[0][0]);
        }
        if (lit.vertexLightPos >= 0) glUniform4fv(lit.vertexLightPos, kMaxVertexLights, &vpos[0][0]);
        if (lit.vertexLightColour >= 0) glUniform4fv(lit.vertexLightColour, kMaxVertexLights, &vcol[0][0]);
        if (lit.vertexLightDir >= 0) glUniform4fv(lit.vertexLightDir, kMaxVertexLights, &vdir[0][0]);
        return lit;
    };
    // Lights lit per vertex only when there are more than the per-pixel count.
    const bool vertexLights = local.size() > size_t(n);
    auto useLit = [&](bool textured, bool shiny, bool shadowed, bool added) -> const LitProgram& {
        return useProgram(shaders_.lit(n, sunShadows && shadowed, textured, false, shiny, vertexLights, added));
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shownShadow_);
    // Near plain things first (the car, cones), then textured ones, grounds last.
    auto plain = [&](bool shiny, bool shadowed, bool added) -> const LitProgram& {
        return useLit(false, shiny, shadowed, added);
    };
    auto textured = [&](bool shiny, bool shadowed, bool added) -> const LitProgram& {
        return useLit(true, shiny, shadowed, added);
    };
    if (!plainItems.empty()) drawItems(plainItems, plain, Order::FrontToBack);
    if (!items.empty()) drawItems(items, textured, Order::FrontToBack);
    // Planar mirrors after the rest: sampling a texture drawn this frame makes llvmpipe
    // finish all pending work while it still holds the batch that drew it, and by now the
    // flushes above have mostly made it let go of the reflection's (drawn first, the
    // mirrors waited for it every frame).
    if (!mirrorItems.empty()) {
        const LitProgram& mirror = useProgram(shaders_.lit(0, false, true, true));
        drawItems(mirrorItems, [&](bool, bool, bool) -> const LitProgram& { return mirror; }, Order::FrontToBack);
    }
    // The sky on the far plane, only where nothing was drawn: no shading of hidden sky.
    if (cam.clear == Camera::Clear::Sky) drawSky(cam, viewProj, sunDir, sunColour);
    // See-through things over everything, far to near, without writing depth.
    if (!blendItems.empty()) {
        glEnable(GL_CULL_FACE);
        glFrontFace(invert ? GL_CCW : GL_CW);
        glDepthMask(GL_FALSE);
        drawItems(blendItems, textured, Order::BackToFront);
        glDepthMask(GL_TRUE);
    }
    if (!frame_.particles.empty())
        drawParticles(cam, viewProj, view, sunColour, std::abs(proj[1][1]) * 0.5f * float(h), w, h, partial);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    if (partial) glDisable(GL_SCISSOR_TEST);
}

}  // namespace ts::render
