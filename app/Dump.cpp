/*
 * Builds the JSON snapshot of a run. Run-wide values come first, then the object tree walked from
 * its roots, then logs, services and focus, and last the sections other code has registered.
 * Registered sections and object fields sit in two process-wide lists and run on each later dump,
 * in the order they were added. Keys keep their insertion order, so the order of the statements is
 * the order of the output.
 */
#include "app/Dump.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/GameSetup.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/render/FocusRing.h"
#include "engine/render/UiLayout.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"

namespace ts {

namespace {
// A static inside the function is built on first use, so code may register even during static
// initialisation.
std::vector<std::function<void(Runtime&, Json&)>>& sections() {
    static std::vector<std::function<void(Runtime&, Json&)>> s;
    return s;
}
std::vector<std::function<void(SceneObject&, Json&)>>& objectFields() {
    static std::vector<std::function<void(SceneObject&, Json&)>> f;
    return f;
}

Json colourJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

// Canvas units to a hundredth: layouts are sums of floats.
double units(float v) { return std::round(double(v) * 100) / 100; }

// Writes a key only when the object has the component for it, so a missing key means a missing
// component; rotation and hidden are also left out at their usual values. A scroll bar and a
// dropdown share the "value" key, and on an object with both the dropdown's wins.
Json objectEntry(SceneObject& o, const ui::Canvas& canvas) {
    Json e;
    e["active"] = o.activeInHierarchy();
    e["tag"] = o.tag();
    if (auto* t = o.get<TextLabel>()) e["text"] = t->text;
    if (auto* b = o.get<Button>()) e["interactable"] = b->interactable;
    if (auto* s = o.get<ScrollBar>()) e["value"] = s->value();
    if (auto* d = o.get<Dropdown>()) e["value"] = d->value();
    if (auto* i = o.get<Image>()) {
        e["picture"] = i->picture;
        e["colour"] = colourJson(i->colour);
        if (i->rotation != 0) e["rotation"] = units(i->rotation);
    }
    if (o.get<UiRect>()) {
        ui::Rect r = ui::rectOf(o, canvas);
        e["rect"] = Json::array({units(r.x), units(r.y), units(r.w), units(r.h)});
        if (hiddenInHierarchy(o)) e["hidden"] = true;
    }
    if (auto* c = o.get<TouchControl>()) e["held"] = c->held();
    if (auto* cam = o.get<Camera>())
        e["camera"] = {{"fov", std::round(double(cam->fieldOfView) * 1e4) / 1e4},
                       {"orthographic", cam->orthographic},
                       {"orthoSize", std::round(double(cam->orthographicSize) * 1e4) / 1e4},
                       {"enabled", cam->enabled()}};
    // Runs last, so a registered function sees the entry filled in and can replace its keys.
    for (auto& f : objectFields()) f(o, e);
    return e;
}

// Paths in tree order; a repeated path gets "#k" after the name of its k-th holder.
void addObjects(SceneObject& o, const std::string& parentPath, Json& out, std::map<std::string, int>& seen,
                const ui::Canvas& canvas) {
    // Two objects "Cone" under "Lot" become "Lot/Cone" and "Lot/Cone#2". The suffix goes into the
    // path handed to the children, which keeps the two subtrees apart.
    std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
    int k = ++seen[path];
    if (k > 1) path += "#" + std::to_string(k);
    out[path] = objectEntry(o, canvas);
    for (SceneObject* c : o.children())
        if (!c->destroyed() && !c->hiddenInHierarchy()) addObjects(*c, path, out, seen, canvas);
}
}  // namespace

void addDumpSection(std::function<void(Runtime&, Json&)> section) { sections().push_back(std::move(section)); }
void addObjectFields(std::function<void(SceneObject&, Json&)> fields) { objectFields().push_back(std::move(fields)); }

Json dumpState(Runtime& rt) {
    Json d;
    d["frame"] = rt.frameCount();
    d["time"] = rt.time();
    d["timeScale"] = rt.timeScale();
    d["scene"] = rt.currentScene();
    const ui::Canvas canvas = ui::Canvas::forScreen(rt.screenWidth, rt.screenHeight);
    d["canvas"] = Json::array({units(canvas.width), units(canvas.height)});
    d["audioPaused"] = rt.audioPaused;
    Json prefs = Json::object();
    // A saved value is either a 32-bit integer or a string; std::get would throw for a third type.
    for (auto& [key, value] : rt.prefs().values()) {
        if (auto* i = std::get_if<int32_t>(&value)) prefs[key] = *i;
        else prefs[key] = std::get<std::string>(value);
    }
    d["prefs"] = prefs;
    if (rt.prefs().readOnly()) d["storeReadOnly"] = true;
    d["globals"] = game::globalsJson();
    Json objects = Json::object();
    std::map<std::string, int> seen;
    // Only roots start a walk, since the recursion reaches their children. A destroyed or hidden
    // object is skipped together with all below it.
    for (SceneObject* o : rt.objects())
        if (!o->parent() && !o->destroyed() && !o->hiddenInHierarchy()) addObjects(*o, "", objects, seen, canvas);
    d["objects"] = objects;
    Json log = Json::array();
    for (auto& l : LogCapture::take()) log.push_back({{"level", l.level}, {"text", l.text}});
    d["log"] = log;
    d["analytics"] = game::analyticsJson();
    d["ads"] = game::adsJson();
    d["vibrations"] = rt.vibrations;
    Json urls = Json::array();
    for (auto& u : rt.urls) urls.push_back({{"url", u.url}, {"refused", u.refused}});
    d["urls"] = urls;
    auto* ring = ui::FocusRing::current();
    // No ring and a ring with nothing focused both give null.
    SceneObject* focused = ring ? ring->focused() : nullptr;
    d["focus"] = focused ? Json(focused->path()) : Json(nullptr);
    for (auto& s : sections()) s(rt, d);
    return d;
}

// The third argument leaves non-ASCII text unescaped. With the default error handler, one badly
// encoded string would make the whole dump throw.
std::string dumpText(Runtime& rt) { return dumpState(rt).dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace ts
