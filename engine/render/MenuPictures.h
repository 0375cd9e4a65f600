#pragma once
// Pictures of the boot and menu screens, generated in code like the others in
// Textures.h. Names drawn white (tinted by an Image's colour): "menu_button" (a
// wide button with a lip, made for about 3:1), "menu_ring" (an outline around
// such a button), "menu_card" (a panel, about 1.6:1, its border brighter than its
// face), "menu_disc" (a round button). Coloured ones: "menu_bg" (screen backdrop),
// "menu_dim" (a dark veil), "menu_glow" (a soft round glow, white), "button_buy", "button_next", "lock", "level_locked",
// "level_open", "level_next", and "attributes:S,A,H,B", a card of four bars
// (speed, acceleration, handling, braking, each 0..100).
//
// The interface atlas is built once from the known names, so an attribute card is
// known only once its name is registered (the menu scene does it while building).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Textures.h"

namespace ts::render {

// Header-only so the scene builders can register names without linking the renderer.
inline std::vector<std::string>& menuPictureRegistry() {
    static std::vector<std::string> names;
    return names;
}
inline void registerMenuPicture(std::string name) {
    auto& r = menuPictureRegistry();
    if (std::find(r.begin(), r.end(), name) == r.end()) r.push_back(std::move(name));
}

// Cells in the renderer's interface atlas.
constexpr size_t kPictureAtlasCells = 64;

// Appends the fixed menu names and the registered ones to `names`, none twice and
// no more than the atlas holds (the rest are left out with a warning).
void addMenuPictureNames(std::vector<std::string>& names);

// Draws a menu picture; false when `name` is not one.
bool menuPicture(std::string_view name, Pixels& out, int size);

// The four values of an "attributes:S,A,H,B" name; false when it is not one.
bool parseAttributes(std::string_view name, int (&values)[4]);

}  // namespace ts::render
