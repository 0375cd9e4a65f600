#pragma once
// The game's pictures, drawn in code: surface textures for the courses, the driving
// scene's interface pictures and the boot and menu screens' ones.
#include <string_view>

#include "platform/Pictures.h"

namespace ts::content {

// Registers every picture of the game by name (see platform/Pictures.h). Safe to call
// again; the runner calls it at start-up, before any scene is drawn.
void registerPictures();

// Surface textures: "asphalt", "lanes" (asphalt with a dashed centre line), "bays"
// (asphalt with parking bay lines), "grass", "snow", "stripes" (warning stripes),
// "concrete", "building" (facade with windows), "tree" (leaves), "lamp" (painted metal),
// "checker".
void registerSurfaceTextures();

// Interface pictures drawn white on transparent, so an Image's colour tints them:
// "rounded" (panel), "button", "circle", "pause", "camera", "gear", "sound", "soundoff",
// "wheel" (steering wheel), "arrow", "pedal"; and the driving scene's coloured ones:
// "coin", "crash", "crashed", "settings", "mirrorframe", "arrow_down", "gear_drive",
// "gear_reverse", "gearknob", "left", "right", "tilt", "joystick", "knob", "pedal_gas",
// "pedal_brake", "handbrake", "cashpopup", "control0".."control2", "highlight",
// "loading", "panel".
void registerDrivingPictures();

// The boot and menu screens' pictures. Drawn white (tinted by an Image's colour):
// "menu_button" (a wide button with a lip, made for about 3:1), "menu_ring" (an outline
// around such a button), "menu_card" (a panel, about 1.6:1, its border brighter than its
// face), "menu_disc" (a round button), "menu_glow" (a soft round glow). Coloured ones:
// "menu_bg" (screen backdrop), "menu_dim" (a dark veil), "menu_veil" (dark at the top and
// the bottom, clear in the middle; "_park" .. "_night" as the backdrops), "button_buy", "button_next",
// "lock", "level_locked", "level_open", "level_next", and the family
// "attributes:S,A,H,B", a card of four bars (speed, acceleration, handling, braking,
// each 0..100), whose members are asked for by the menu scene while it is built.
void registerMenuPictures();

// The house ads' pictures, white (tinted by an Image's colour): "ad_car", "ad_flag".
void registerAdPictures();

// The game's icon, `size` x `size`, for the desktop and app stores (not in the atlas).
void drawAppIcon(pictures::Pixels& out, int size);

// The four values of an "attributes:S,A,H,B" name; false when it is not one.
bool parseAttributes(std::string_view name, int (&values)[4]);

}  // namespace ts::content
