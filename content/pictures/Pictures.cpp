#include "content/pictures/Pictures.h"

namespace ts::content {

void registerPictures() {
    // The order is the atlas' order: the driving scene's pictures, then the menus'.
    registerSurfaceTextures();
    registerDrivingPictures();
    registerMenuPictures();
}

}  // namespace ts::content
