#include "app/MediaSide.h"
#include "app/Runners.h"
#include "engine/media/GlWindow.h"
#include "engine/media/Offscreen.h"

namespace ts {

namespace {
bool capture(Runtime& rt, const std::string& path, int width, int height, std::string* error) {
    return render::Offscreen::capture(rt, path, width, height, error);
}
}  // namespace

const MediaSide& linkedMediaSide() {
    static const MediaSide side{TS_MEDIA_BUILD, unsigned(sizeof(RunOptions)),
                                media::displayAvailable, runWindowedGame, runOffscreenDemo, capture};
    return side;
}

}  // namespace ts
