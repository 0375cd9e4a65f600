#include "app/MediaSide.h"
#include "app/Runners.h"
#include "engine/media/GlWindow.h"
#include "engine/media/Offscreen.h"
#include "platform/WorldSnapshot.h"

namespace ts {

namespace {
bool capture(Runtime& rt, const std::string& path, int width, int height, std::string* error) {
    return render::Offscreen::capture(rt, path, width, height, error);
}

bool keepWorldSnapshots(Runtime& rt, std::string* error) {
    // The renderer made now installs its own hook; it is wrapped so the snapshot is taken
    // at the size the next screenshot will have. A later renderer puts its own back.
    if (!render::Offscreen::renderer(rt.screenWidth, rt.screenHeight, error)) return false;
    std::function<void()> own = WorldSnapshot::take;
    WorldSnapshot::take = [own] {
        if (!Runtime::exists() || !own) return;
        const Runtime& now = Runtime::current();
        if (render::Offscreen::renderer(now.screenWidth, now.screenHeight)) own();
    };
    return true;
}
}  // namespace

const MediaSide& linkedMediaSide() {
    static const MediaSide side{TS_MEDIA_BUILD, unsigned(sizeof(RunOptions)),
                                media::displayAvailable, runWindowedGame, runOffscreenDemo, capture,
                                keepWorldSnapshots};
    return side;
}

}  // namespace ts
