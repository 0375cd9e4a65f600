#pragma once
// A picture the renderer draws into (a mirror's reflection, say), by name and size.
#include <functional>
#include <memory>
#include <string>

namespace ts {

struct RenderTexture {
    std::string name;
    int width = 256, height = 256;
    // Frees what the renderer keeps for the texture now, instead of at its next sweep
    // after the last reference went, and drops the reference (no renderer: only that).
    static void release(std::shared_ptr<RenderTexture>& t) {
        if (t && releaseHook) releaseHook(*t);
        t.reset();
    }
    static inline std::function<void(const RenderTexture&)> releaseHook;  // set by the renderer
};
using RenderTextureRef = std::shared_ptr<RenderTexture>;

}  // namespace ts
