// Script commands of the game: the pointer, drop-down lists, driving and device facts.
#include <memory>

#include "app/ScriptCommands.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"
#include "platform/Pointer.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"

namespace ts {

namespace {

using Line = ScriptPlayer::Line;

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
    player.addCommand("pointer", {"pointer down X Y | pointer move X Y | pointer up", 1, 3,
                                  [pointer](ScriptPlayer& p, Runtime&, const Line& l) {
        const auto& w = l.words;
        if (w.size() == 2 && w[1] == "up") {
            Vec2 at = Pointer::position();
            Pointer::release();
            pointer->ui.pointerUp(at);
            return;
        }
        if (w.size() != 4 || (w[1] != "down" && w[1] != "move")) p.usage(l);
        Vec2 at{float(p.number(l, w[2], "X", -1e5, 1e5)), float(p.number(l, w[3], "Y", -1e5, 1e5))};
        if (w[1] == "down") {
            Pointer::press(at);
            pointer->ui.pointerDown(at);
        } else {
            Pointer::moveTo(at);
            pointer->ui.pointerMove(at);
        }
    }});
    player.addCommand("select", {"select NAME INDEX", 2, 2, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        SceneObject* o = activeNamed(p, l, rt, l.words[1]);
        if (!o) return;  // inactive: a player could not reach it
        auto* d = o->get<Dropdown>();
        if (!d) p.fail(l, "object '" + o->path() + "' is not a drop-down list");
        const std::string& s = l.words[2];
        long long i = p.integer(l, s, "INDEX");
        if (i < 0 || i >= (long long)d->options.size())
            p.fail(l, "index " + s + " is outside the " + std::to_string(d->options.size()) + " entries of " + o->name());
        d->setValue(int(i));
    }});
    player.addCommand("drive", {"drive THROTTLE STEER SECONDS", 3, 3, [](ScriptPlayer& p, Runtime&, const Line& l) {
        float throttle = float(p.number(l, l.words[1], "THROTTLE", -1, 1));
        float steer = float(p.number(l, l.words[2], "STEER", -1, 1));
        double seconds = p.number(l, l.words[3], "SECONDS", 0, 1e6);
        OnScreenControls::setPedals(throttle > 0 ? throttle : 0, throttle < 0 ? -throttle : 0);
        OnScreenControls::setSteer(steer);
        p.waitSeconds(seconds);
        p.afterWait([] {
            OnScreenControls::setPedals(0, 0);
            OnScreenControls::setSteer(0);
        });
    }});
    player.addCommand("handbrake", {"handbrake on|off", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        OnScreenControls::setHandbrake(p.onOff(l, l.words[1]));
    }});
    player.addCommand("focus", {"focus on|off", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        rt.focused = p.onOff(l, l.words[1]);
    }});
    player.addCommand("device", {"device memory-mb N | device offline on|off | device dev-build on|off", 2, 2,
                                 [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        const auto& w = l.words;
        if (w[1] == "memory-mb") rt.device.memoryMB = int(p.number(l, w[2], "N", 0, 1 << 24));
        else if (w[1] == "offline") rt.device.offline = p.onOff(l, w[2]);
        else if (w[1] == "dev-build") rt.device.developmentBuild = p.onOff(l, w[2]);
        else p.fail(l, "unknown device fact '" + w[1] + "'");
    }});
}

}  // namespace ts
