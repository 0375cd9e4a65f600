#pragma once
// The world as the screen shows it now (every screen camera, not the interface), at an
// eighth of the screen's size and so soft, kept as the picture kWorldSnapshot until the
// next one: a backdrop for a panel that hides the world. Black until one is taken; with
// no renderer (headless) take() does nothing.
#include <functional>

namespace ts {

constexpr const char* kWorldSnapshot = "world_snapshot";
struct WorldSnapshot {
    static inline std::function<void()> take;  // set by the renderer
};

}  // namespace ts
