#pragma once
// Textures and interface pictures generated in code, as RGBA pixels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ts::render {

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
    void resize(int w, int h) { width = w; height = h; rgba.assign(size_t(w) * size_t(h) * 4, 0); }
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Surface textures for materials: "white", "asphalt", "lanes" (asphalt with a dashed
// centre line), "bays" (asphalt with parking bay lines), "grass", "snow", "stripes"
// (warning stripes), "concrete", "building" (facade with windows), "tree" (leaves),
// "lamp" (painted metal), "checker". False for an unknown name.
bool surfaceTexture(std::string_view name, Pixels& out);
std::vector<std::string> surfaceTextureNames();

// Interface pictures: "white", "rounded" (panel), "button", "circle", "pause",
// "camera", "gear", "sound", "soundoff", "wheel" (steering wheel), "arrow", "pedal",
// drawn white on transparent so an Image's colour tints them; and the driving scene's
// coloured ones: "coin", "crash", "crashed", "settings", "mirrorframe", "dropdown",
// "gear_drive", "gear_reverse", "gearbar", "left", "right", "tilt", "joystick",
// "pedal_gas", "pedal_brake", "handbrake", "cashpopup", "control0".."control2",
// "highlight", "loading", "panel". False for an unknown name.
bool picture(std::string_view name, Pixels& out, int size = 128);
std::vector<std::string> pictureNames();

// Halves a picture (box filter); used to skip top mip levels.
Pixels halve(const Pixels& p);

}  // namespace ts::render
