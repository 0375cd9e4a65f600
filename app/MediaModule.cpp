// The media module's one entry point, looked up by name when the program loads it.
#include "app/MediaSide.h"

extern "C" __attribute__((visibility("default"))) const ts::MediaSide* tightspot_media_side() {
    return &ts::linkedMediaSide();
}
