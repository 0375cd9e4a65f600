#include "content/pictures/Pictures.h"

#include "platform/RenderSettings.h"

namespace ts::content {

void registerPictures() {
    RenderSettings::font = "fonts/DejaVuSans.ttf";  // the font shipped in the data folder
    // The order is the atlas' order: the driving scene's pictures, the menus', the house ads'.
    registerSurfaceTextures();
    registerDrivingPictures();
    registerMenuPictures();
    registerAdPictures();
}

}  // namespace ts::content
