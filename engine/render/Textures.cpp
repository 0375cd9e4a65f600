/*
 * Keeps the process-wide table of named picture generators and draws from it on request. The add
 * and use functions fill one shared registry; surfaceTexture and picture look a name up there and
 * run its generator into the caller's buffer. Surface textures and interface pictures sit in
 * separate maps, so the same name can stand in both. No drawn pixels are kept here, and halve
 * works on finished pictures without touching the registry.
 */
#include "engine/render/Textures.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/Log.h"

namespace ts {

namespace {

void drawWhite(pictures::Pixels& out, int w, int h) {
    out.resize(w, h);
    std::fill(out.rgba.begin(), out.rgba.end(), uint8_t(255));
}

// Generators by name, with the order the names were first registered in.
struct Registry {
    std::vector<std::string> order;
    std::map<std::string, pictures::Generator, std::less<>> fixed;
    std::vector<pictures::PictureFamily> families;
    // Names asked for through usePicture. A family may accept any number of names, so these tell
    // pictureNames which members to list.
    std::vector<std::string> used;
    std::map<std::string, pictures::SurfaceGenerator, std::less<>> surfaces;
    std::vector<std::string> surfaceOrder;

    Registry() {
        // The renderer's own fallback, for empty and unknown names.
        order.push_back("white");
        fixed["white"] = [](pictures::Pixels& out, int size) { drawWhite(out, size, size); };
        surfaceOrder.push_back("white");
        surfaces["white"] = [](pictures::Pixels& out) { drawWhite(out, 256, 256); };
    }
    // The earliest registered family wins when several accept a name. The result points into the
    // vector, so use it before another family is added.
    const pictures::PictureFamily* familyOf(std::string_view name) const {
        for (const auto& f : families)
            if (f.accepts && f.accepts(name)) return &f;
        return nullptr;
    }
};

// Built on the first call, so registrations run from static initialisers in other source files
// find it ready.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

namespace pictures {

void addPicture(std::string name, Generator draw) {
    auto& r = registry();
    // Must come before the assignment below, which creates the key. Registering a name again
    // replaces its generator but keeps its place in the order.
    if (!r.fixed.count(name)) r.order.push_back(name);
    r.fixed[std::move(name)] = std::move(draw);
}

void addPictureFamily(PictureFamily family) { registry().families.push_back(std::move(family)); }

void usePicture(std::string name) {
    auto& u = registry().used;
    if (std::find(u.begin(), u.end(), name) == u.end()) u.push_back(std::move(name));
}

void addSurface(std::string name, SurfaceGenerator draw) {
    auto& r = registry();
    if (!r.surfaces.count(name)) r.surfaceOrder.push_back(name);
    r.surfaces[std::move(name)] = std::move(draw);
}

}  // namespace pictures

namespace render {

bool surfaceTexture(std::string_view name, Pixels& out) {
    auto& r = registry();
    auto it = r.surfaces.find(name);
    if (it == r.surfaces.end()) return false;
    it->second(out);
    return true;
}

std::vector<std::string> surfaceTextureNames() { return registry().surfaceOrder; }

bool picture(std::string_view name, Pixels& out, int size) {
    if (size <= 0) return false;
    auto& r = registry();
    // Fixed names go first, so they hide a family that accepts the same name.
    if (auto it = r.fixed.find(name); it != r.fixed.end()) {
        it->second(out, size);
        return true;
    }
    if (const auto* f = r.familyOf(name)) {
        f->draw(name, out, size);
        return true;
    }
    return false;
}

std::vector<std::string> pictureNames() {
    auto& r = registry();
    std::vector<std::string> names;
    auto add = [&names](const std::string& n) {
        if (std::find(names.begin(), names.end(), n) != names.end()) return;
        if (names.size() >= kPictureAtlasCells) {
            static bool warned = false;
            if (!warned) Log::warning("interface atlas is full; picture \"" + n + "\" and later ones are left out");
            warned = true;
            return;
        }
        names.push_back(n);
    };
    for (const auto& n : r.order) add(n);
    // Checked here and not in usePicture, so a name may be asked for before its generator or
    // family is registered.
    for (const auto& n : r.used)
        if (r.fixed.count(n) || r.familyOf(n)) add(n);
    return names;
}

Pixels halve(const Pixels& p) {
    Pixels out;
    out.resize(std::max(1, p.width / 2), std::max(1, p.height / 2));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters for sides of one pixel, whose single row or column is
                        // counted twice. With a width of 5 the result is 2 wide and the last
                        // source column is not read.
                        int sx = std::min(p.width - 1, x * 2 + dx), sy = std::min(p.height - 1, y * 2 + dy);
                        sum += p.rgba[(size_t(sy) * size_t(p.width) + size_t(sx)) * 4 + size_t(c)];
                    }
                out.at(x, y)[c] = uint8_t(sum / 4);
            }
    return out;
}

}  // namespace render
}  // namespace ts
