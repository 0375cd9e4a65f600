#include "engine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "engine/render/RendererImpl.h"
#include "platform/Widgets.h"

namespace ts::render {

namespace {

thread_local Renderer* gActive = nullptr;

// Triangles between flushes on llvmpipe (a draw counts as ScenePass::kDrawCost of them):
// about half a millisecond of submitting. 3,000 and 16,000 did as well, 30,000 worse.
constexpr long kSoftwareFlushBudget = 8000;

// Draws can start at an instance: OpenGL 4.2, or the extension.
bool hasBaseInstance(bool gles) {
    return gles ? epoxy_has_gl_extension("GL_EXT_base_instance")
                : (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance"));
}

}  // namespace

Renderer::Impl::Impl(bool gles)
    : shaders(gles),
      gpu(hasBaseInstance(gles)),
      scene(shaders, gpu, frame, screen, stats, gles),
      ui(shaders, gpu, screen, stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
    // llvmpipe bins every draw on this thread and shades a batch only once it is flushed:
    // a flush every half a millisecond or so of submitting keeps its threads busy meanwhile.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (name && std::strstr(name, "llvmpipe")) scene.setFlushBudget(kSoftwareFlushBudget);
}

void Renderer::Impl::collect() {
    frame.clear();
    if (!Runtime::exists()) return;
    for (SceneObject* o : Runtime::current().objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        for (auto& c : o->components()) {
            Component* comp = c.get();
            if (!comp->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                if (mr->prepare) {
                    auto prepare = std::move(mr->prepare);
                    mr->prepare = nullptr;
                    prepare(*mr);
                }
                if (mr->mesh) frame.renderers.push_back(mr);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                frame.cameras.push_back(cam);
            } else if (auto* l = dynamic_cast<const ts::Light*>(comp)) {
                frame.lights.push_back(l);
            } else if (auto* pf = dynamic_cast<const ParticleField*>(comp)) {
                if (pf->count > 0) frame.particles.push_back(pf);
            }
        }
    }
    std::stable_sort(frame.cameras.begin(), frame.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

bool Renderer::Impl::snapshotTargets() {
    // Halved three times: each step filters, so the eighth-size picture comes out soft.
    constexpr int kSteps = 3;
    const int w = std::max(1, screen.width >> kSteps), h = std::max(1, screen.height >> kSteps);
    if (!snapshot.empty() && snapshot.back()->width == w && snapshot.back()->height == h) return false;
    snapshot.clear();
    for (int i = kSteps - 1; i >= 0; --i)
        snapshot.push_back(std::make_shared<RenderTexture>(
            RenderTexture{i == 0 ? kWorldSnapshot : "", w << i, h << i}));
    for (const RenderTextureRef& t : snapshot) {
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.target(t)->fbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
    return true;
}

void Renderer::Impl::takeSnapshot() {
    // The screen cameras draw the world as it is now into the screen's buffer (the frame
    // draws it again before it is shown), which is then shrunk into the snapshot.
    collect();
    Camera* main = nullptr;
    for (auto* c : frame.cameras)
        if (!c->target) main = c;
    scene.renderShadowMap(main);
    bool drawn = false;
    for (auto* c : frame.cameras)
        if (!c->target && c->activeAndEnabled()) {
            scene.renderCamera(*c);
            drawn = true;
        }
    frame.clear();
    snapshotTargets();
    if (!drawn) return;
    GLuint from = screen.fbo;
    int fw = screen.width, fh = screen.height;
    for (const RenderTextureRef& t : snapshot) {
        Target* to = gpu.target(t);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->fbo);
        glBlitFramebuffer(0, 0, fw, fh, 0, 0, to->width, to->height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        from = to->fbo;
        fw = to->width;
        fh = to->height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
}

bool Renderer::Impl::dueNow(const Camera& cam, int turn) {
    long& seen = refresh[&cam];
    bool appeared = seen != frameNo - 1;
    seen = frameNo;
    bool fresh = !gpu.hasTarget(*cam.target);
    return appeared || fresh || (frameNo + turn) % cam.refreshEvery == 0;
}

Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>(gles)) {
    gActive = this;
    WorldSnapshot::take = [this] {
        if (gActive == this) impl_->takeSnapshot();
    };
    Camera::renderHook = [this](Camera& c) {
        // A camera drawn on request (a mirror's reflection camera), inside or outside a frame.
        if (gActive != this) return;
        if (impl_->frame.empty()) impl_->collect();
        impl_->scene.renderCamera(c);
    };
    RenderTexture::releaseHook = [this](const RenderTexture& t) {
        if (gActive == this) impl_->gpu.release(t);
    };
}

Renderer::~Renderer() {
    if (gActive == this) {
        gActive = nullptr;
        Camera::renderHook = nullptr;
        RenderTexture::releaseHook = nullptr;
        WorldSnapshot::take = nullptr;
    }
}

void Renderer::setScreen(unsigned fbo, int w, int h) {
    impl_->screen.fbo = fbo;
    impl_->screen.width = std::max(1, w);
    impl_->screen.height = std::max(1, h);
}
int Renderer::screenWidth() const { return impl_->screen.width; }
int Renderer::screenHeight() const { return impl_->screen.height; }
void Renderer::setInteraction(const ui::Interaction* i) { impl_->interaction = i; }
const FrameStats& Renderer::lastFrame() const { return impl_->last; }

int Renderer::textureWidth(const std::string& name) { return impl_->gpu.textureWidth(name); }
Renderer* Renderer::active() { return gActive; }
size_t Renderer::meshesOnGpu() const { return impl_->gpu.meshCount(); }

namespace {
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}
}  // namespace

void Renderer::render() {
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = threadCpuMs();
    Impl& d = *impl_;
    d.stats = {};
    d.collect();
    Camera* main = nullptr;
    for (auto* c : d.frame.cameras)
        if (!c->target) main = c;  // the last screen camera is the one seen
    d.scene.renderShadowMap(main);
    bool screenCleared = false;
    ++d.frameNo;
    int turn = 0;  // among cameras that draw every few frames
    for (auto* c : d.frame.cameras) {
        if (!c->activeAndEnabled()) continue;
        if (c->target && c->refreshEvery > 1 && !d.dueNow(*c, turn++)) continue;
        d.scene.renderCamera(*c);
        if (!c->target) screenCleared = true;
    }
    d.snapshotTargets();  // there is always one to show
    for (auto it = d.refresh.begin(); it != d.refresh.end();)
        it = it->second < d.frameNo ? d.refresh.erase(it) : std::next(it);
    if (d.frameNo % 120 == 0) d.gpu.sweep();
    if (!screenCleared) {
        glBindFramebuffer(GL_FRAMEBUFFER, d.screen.fbo);
        glViewport(0, 0, d.screen.width, d.screen.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    d.ui.draw(d.interaction);
    d.frame.clear();
    d.stats.submitMs = threadCpuMs() - cpu0;
    d.stats.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    d.last = d.stats;
}

void Renderer::objectDestroyed(SceneObject&) {}

}  // namespace ts::render
