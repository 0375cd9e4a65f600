#include "app/GameCommands.h"

#include <charconv>
#include <cmath>

#include "app/ScriptPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"
#include "platform/Pointer.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"

namespace ts {

namespace {

using Line = ScriptPlayer::Line;

double number(ScriptPlayer& p, const Line& l, const std::string& s, const char* what, double lo, double hi) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v))
        p.fail(l, std::string(what) + " must be a number, not '" + s + "'");
    if (v < lo || v > hi)
        p.fail(l, std::string(what) + " must be between " + std::to_string(lo).substr(0, 5) + " and " +
                      std::to_string(hi).substr(0, 5));
    return v;
}

bool onOff(ScriptPlayer& p, const Line& l, const std::string& s) {
    if (s == "on" || s == "true") return true;
    if (s == "off" || s == "false") return false;
    p.fail(l, "expected on or off, not '" + s + "'");
}

SceneObject* activeNamed(ScriptPlayer& p, const Line& l, Runtime& rt, const std::string& name) {
    SceneObject* found = nullptr;
    bool any = false;
    for (SceneObject* o : rt.objects()) {
        if (o->destroyed() || o->name() != name) continue;
        any = true;
        if (!o->activeInHierarchy()) continue;
        if (found) p.fail(l, "several active objects named '" + name + "'");
        found = o;
    }
    if (!any) p.fail(l, "no object named '" + name + "'");
    return found;
}

// The scripted primary pointer reaches the widgets the way a finger does: buttons
// press on release inside, scroll bars and views drag, drop-down lists open.
class ScriptPointer : public System {
public:
    ui::Interaction ui;
    void objectDestroyed(SceneObject& obj) override { ui.forget(obj); }
};

}  // namespace

void addGameCommands(ScriptPlayer& player, Runtime& rt) {
    auto pointer = std::make_shared<ScriptPointer>();
    rt.addSystem(pointer.get());
    player.addCommand("pointer", [&rt, pointer](ScriptPlayer& p, const Line& l) {
        (void)rt;
        const auto& w = l.words;
        if (w.size() == 2 && w[1] == "up") {
            Vec2 at = Pointer::position();
            Pointer::release();
            pointer->ui.pointerUp(at);
            return;
        }
        if (w.size() != 4 || (w[1] != "down" && w[1] != "move"))
            p.fail(l, "usage: pointer down X Y | pointer move X Y | pointer up");
        Vec2 at{float(number(p, l, w[2], "X", -1e5, 1e5)), float(number(p, l, w[3], "Y", -1e5, 1e5))};
        if (w[1] == "down") {
            Pointer::press(at);
            pointer->ui.pointerDown(at);
        } else {
            Pointer::moveTo(at);
            pointer->ui.pointerMove(at);
        }
    });
    player.addCommand("select", [&rt](ScriptPlayer& p, const Line& l) {
        if (l.words.size() != 3) p.fail(l, "usage: select NAME INDEX");
        SceneObject* o = activeNamed(p, l, rt, l.words[1]);
        if (!o) return;  // inactive: a player could not reach it
        auto* d = o->get<Dropdown>();
        if (!d) p.fail(l, "object '" + o->path() + "' is not a drop-down list");
        long long i = 0;
        auto& s = l.words[2];
        auto r = std::from_chars(s.data(), s.data() + s.size(), i);
        if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) p.fail(l, "INDEX must be an integer");
        if (i < 0 || i >= (long long)d->options.size())
            p.fail(l, "index " + s + " is outside the " + std::to_string(d->options.size()) + " entries of " + o->name());
        d->setValue(int(i));
    });
    player.addCommand("drive", [](ScriptPlayer& p, const Line& l) {
        if (l.words.size() != 4) p.fail(l, "usage: drive THROTTLE STEER SECONDS");
        float throttle = float(number(p, l, l.words[1], "THROTTLE", -1, 1));
        float steer = float(number(p, l, l.words[2], "STEER", -1, 1));
        double seconds = number(p, l, l.words[3], "SECONDS", 0, 1e6);
        OnScreenControls::setPedals(throttle > 0 ? throttle : 0, throttle < 0 ? -throttle : 0);
        OnScreenControls::setSteer(steer);
        p.waitSeconds(seconds);
        p.afterWait([] {
            OnScreenControls::setPedals(0, 0);
            OnScreenControls::setSteer(0);
        });
    });
    player.addCommand("handbrake", [](ScriptPlayer& p, const Line& l) {
        if (l.words.size() != 2) p.fail(l, "usage: handbrake on|off");
        OnScreenControls::setHandbrake(onOff(p, l, l.words[1]));
    });
    player.addCommand("device", [&rt](ScriptPlayer& p, const Line& l) {
        const auto& w = l.words;
        if (w.size() != 3) p.fail(l, "usage: device memory-mb N | device offline on|off | device dev-build on|off");
        if (w[1] == "memory-mb") rt.device.memoryMB = int(number(p, l, w[2], "N", 0, 1 << 24));
        else if (w[1] == "offline") rt.device.offline = onOff(p, l, w[2]);
        else if (w[1] == "dev-build") rt.device.developmentBuild = onOff(p, l, w[2]);
        else p.fail(l, "unknown device fact '" + w[1] + "'");
    });
}

}  // namespace ts
