#include "content/pictures/Pictures.h"

#include "platform/Rendering.h"

namespace ts::content {

void registerPictures() {
    RenderSettings::font = "fonts/DejaVuSans.ttf";  // the font shipped in the data folder
    // The order is the atlas' order: the driving scene's pictures, then the menus'.
    registerSurfaceTextures();
    registerDrivingPictures();
    registerMenuPictures();
}

}  // namespace ts::content
