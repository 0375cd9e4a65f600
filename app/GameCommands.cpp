// Script commands of the game: the pointer and fingers, drop-down lists, driving,
// device facts and the ad card.
#include <cstdio>
#include <memory>
#include <set>

#include "app/DriveInputs.h"
#include "app/ScriptCommands.h"
#include "app/ScriptFingers.h"
#include "app/ScriptPlayer.h"
#include "content/KeyBindings.h"
#include "engine/media/Gamepads.h"
#include "engine/media/KeyNames.h"
#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"
#include "platform/Motion.h"
#include "platform/Pointer.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "services/AdStandIns.h"

namespace ts {

namespace {

using Line = ScriptPlayer::Line;

// Finds the one active object of that name. A missing name or two active matches fail the script
// line, while null means that objects of the name exist but none is active, which the caller has
// to handle.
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

// Presses the button on the active object of that name, as a bound key does; false when
// there is none or it is not interactable.
bool pressActive(Runtime& rt, const std::string& name) {
    // Objects of the name without a button are passed over; the first button found decides the
    // result, even when it refuses the press.
    for (SceneObject* o : rt.objects())
        if (!o->destroyed() && o->name() == name && o->activeInHierarchy())
            if (auto* button = o->get<Button>()) return button->press();
    return false;
}

}  // namespace

// Registers the commands and the systems behind them. The runtime is handed raw pointers to the
// finger and driving systems, whose owners are the shared pointers captured by the commands, so
// the player must stay alive for as long as the runtime may still run those systems.
std::shared_ptr<ScriptFingers> addGameCommands(ScriptPlayer& player, Runtime& rt) {
    auto pointer = std::make_shared<ScriptFingers>(rt);
    rt.addSystem(pointer.get());
    // The scripted primary pointer reaches the widgets at once, the way a finger does:
    // buttons press on release inside, scroll bars and views drag, drop-down lists open.
    player.addCommand("pointer", {"pointer down X Y | pointer move X Y | pointer up", 1, 3,
                                  [pointer](ScriptPlayer& p, Runtime&, const Line& l) {
        const auto& w = l.words;
        pointer->canvas();
        if (w.size() == 2 && w[1] == "up") {
            // The up form takes no coordinates, so the release lands where the pointer last was.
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
    // Fingers by number, several at once; their events reach the game at the next frame's
    // input step, as a device's do.
    auto down = std::make_shared<std::set<long long>>();
    // The set holds the fingers the script has put down so far, not what the game has seen. Events
    // wait in the queue until the next frame, so a down and an up on neighbouring lines can be
    // checked correctly only against this set.
    player.addCommand("touch", {"touch down ID X Y | touch move ID X Y | touch up ID", 2, 4,
                                [pointer, down](ScriptPlayer& p, Runtime&, const Line& l) {
        const auto& w = l.words;
        const bool isUp = w[1] == "up";
        // An up has three words and the other two forms have five; any other mix is a usage error,
        // which also covers an unknown verb.
        if (!(isUp && w.size() == 3) && !((w[1] == "down" || w[1] == "move") && w.size() == 5)) p.usage(l);
        long long id = p.integer(l, w[2], "ID");
        // The range is checked before the finger number is narrowed to int for the queue.
        if (id < 0 || id > 1000000) p.fail(l, "ID must be between 0 and 1000000");
        const bool isDown = down->count(id) > 0;
        if (w[1] == "down" && isDown) p.fail(l, "finger " + w[2] + " is already down");
        if (w[1] != "down" && !isDown) p.fail(l, "finger " + w[2] + " is not down");
        if (isUp) {
            down->erase(id);
            pointer->queue(ScriptFingers::Kind::Up, int(id), Vec2(0.0f));
            return;
        }
        Vec2 at{float(p.number(l, w[3], "X", -1e5, 1e5)), float(p.number(l, w[4], "Y", -1e5, 1e5))};
        // Recorded after both coordinates have been parsed, so a line with a bad number does not
        // leave the finger marked as down.
        if (w[1] == "down") down->insert(id);
        pointer->queue(w[1] == "down" ? ScriptFingers::Kind::Down : ScriptFingers::Kind::Move, int(id), at);
    }});
    player.addCommand("select", {"select NAME INDEX", 2, 2, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        SceneObject* o = activeNamed(p, l, rt, l.words[1]);
        if (!o) return;  // inactive: a player could not reach it
        auto* d = o->get<Dropdown>();
        if (!d) p.fail(l, "object '" + o->path() + "' is not a drop-down list");
        const std::string& s = l.words[2];
        long long i = p.integer(l, s, "INDEX");
        // Entries count from zero: a list of three accepts 0, 1 and 2. The size is cast to a
        // signed type so that both sides compare as signed numbers.
        if (i < 0 || i >= (long long)d->options.size())
            p.fail(l, "index " + s + " is outside the " + std::to_string(d->options.size()) + " entries of " + o->name());
        d->setValue(int(i));
    }});
    player.addCommand("drive", {"drive THROTTLE STEER SECONDS", 3, 3, [](ScriptPlayer& p, Runtime&, const Line& l) {
        float throttle = float(p.number(l, l.words[1], "THROTTLE", -1, 1));
        float steer = float(p.number(l, l.words[2], "STEER", -1, 1));
        double seconds = p.number(l, l.words[3], "SECONDS", 0, 1e6);
        // One signed throttle feeds two pedals: 0.7 gives gas 0.7 and brake 0, and -0.4 gives gas
        // 0 and brake 0.4, so the two are not pressed together.
        OnScreenControls::setPedals(throttle > 0 ? throttle : 0, throttle < 0 ? -throttle : 0);
        OnScreenControls::setSteer(steer);
        p.waitSeconds(seconds);
        // The controls keep their values through the wait and are put back to zero once it is
        // over, so the next line starts with the pedals and steering released.
        p.afterWait([] {
            OnScreenControls::setPedals(0, 0);
            OnScreenControls::setSteer(0);
        });
    }});
    // Keys and a gamepad as the window gets them: a bound key or pad button presses its
    // button as it goes down, the driving keys drive while they are held, the pad's sticks
    // and triggers drive and its d-pad, stick, A and B move a menu's focus.
    struct Held {
        std::set<int> keys;
        media::Gamepads pad;
        DriveInputs drive;
    };
    // Shared by the key and pad commands, so keys and pad feed the same driving system and one
    // does not replace the other's state.
    auto held = std::make_shared<Held>();
    rt.addSystem(&held->drive);
    held->pad.onNavigate = [](Input::NavAction a) { Input::navigate(a); };
    // Captures the runtime and not held: the pad lives inside held, and a shared pointer to it in
    // here would keep it alive for ever. Bindings are tried in order until one presses an active
    // button, so a pad button bound in several menus acts on the one showing.
    held->pad.onPress = [&rt](int b) {
        for (const auto& binding : content::padBindings())
            if (media::padButtonNamed(binding.key) == b && pressActive(rt, binding.button)) return;
    };
    auto downOrUp = [](ScriptPlayer& p, const Line& l, const std::string& word) {
        if (word != "down" && word != "up") p.fail(l, "expected down or up, not '" + word + "'");
        return word == "down";
    };
    player.addCommand("key", {"key NAME down|up", 2, 2, [held, downOrUp](ScriptPlayer& p, Runtime& rt, const Line& l) {
        const int code = media::scancodeNamed(l.words[1]);
        if (code == 0) p.fail(l, "no key is named '" + l.words[1] + "'");
        const bool down = downOrUp(p, l, l.words[2]);
        // The state before this line tells a fresh press from a repeat. A second down without an
        // up between them presses no button and moves no focus, though the driving keys are still
        // worked out again.
        const bool was = held->keys.count(code) > 0;
        // A captured key returns before it is stored as held, so it neither drives nor presses its
        // old binding. The up that follows then finds nothing to erase, which does no harm.
        if (down && !was && rt.captureKeyDown(media::keyNameOf(code))) return;  // caught for rebinding
        if (down) held->keys.insert(code);
        else held->keys.erase(code);
        if (Input::NavAction nav; down && !was && media::navigationKey(code, nav)) Input::navigate(nav);
        // Stops at the first binding that really presses something; a matching key whose button is
        // inactive lets the search go on.
        if (down && !was)
            for (const auto& b : content::keyBindings())
                if (media::scancodeNamed(b.key) == code && pressActive(rt, b.button)) break;
        // Worked out from the whole set of held keys and not from this key alone, so letting go of
        // one driving key leaves the others in force.
        held->drive.setKeys(
            media::driveKeysOf([&](int c) { return held->keys.count(c) > 0; }, content::driveKeyCodes()));
    }});
    player.addCommand("pad", {"pad button NAME down|up | pad axis NAME VALUE | pad unplug", 1, 3,
                              [held, downOrUp](ScriptPlayer& p, Runtime&, const Line& l) {
        constexpr int kScriptPad = 0;
        const auto& w = l.words;
        if (w[1] == "unplug" && w.size() == 2) {
            held->pad.remove(kScriptPad);
        } else if (w[1] == "button" && w.size() == 4) {
            const int b = media::padButtonNamed(w[2]);
            // A negative number marks an unknown name here, since zero can be a real button; for
            // keys above it is zero that means unknown.
            if (b < 0) p.fail(l, "no gamepad button is named '" + w[2] + "'");
            held->pad.button(kScriptPad, b, downOrUp(p, l, w[3]));
        } else if (w[1] == "axis" && w.size() == 4) {
            const int a = media::padAxisNamed(w[2]);
            if (a < 0) p.fail(l, "no gamepad axis is named '" + w[2] + "'");
            // Triggers rest at 0 and run to 1, while stick axes run from -1 to 1, so a negative
            // trigger value is rejected.
            const bool trigger = media::padAxisIsTrigger(a);
            held->pad.axis(kScriptPad, a, float(p.number(l, w[3], "VALUE", trigger ? 0 : -1, 1)));
        } else {
            p.usage(l);
        }
        // Runs after each of the three forms, so unplugging the pad also replaces the driving
        // input that its last stick position had set.
        held->drive.setPads(held->pad.drive());
    }});
    // The motion sensor's reading of a device held in landscape and turned like a wheel.
    player.addCommand("tilt", {"tilt DEGREES", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        Motion::setReading(media::tiltedReading(float(p.number(l, l.words[1], "DEGREES", -90, 90))));
    }});
    player.addCommand("handbrake", {"handbrake on|off", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        OnScreenControls::setHandbrake(p.onOff(l, l.words[1]));
    }});
    player.addCommand("focus", {"focus on|off", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        rt.focused = p.onOff(l, l.words[1]);
    }});
    player.addCommand("device", {"device memory-mb N | device offline on|off | device dev-build on|off | "
                                 "device ad-fill F | device ad-latency S | device ad-length S | device ad-fail WHAT[,WHAT...]|none",
                                 2, 2, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        const auto& w = l.words;
        if (w[1] == "memory-mb") rt.device.memoryMB = int(p.number(l, w[2], "N", 0, 1 << 24));
        else if (w[1] == "offline") rt.device.offline = p.onOff(l, w[2]);
        else if (w[1] == "dev-build") rt.device.developmentBuild = p.onOff(l, w[2]);
        else if (w[1].rfind("ad-", 0) == 0) {
            auto* ads = services::AdStandIns::current();
            if (!ads) p.fail(l, "this run has no ad stand-ins");
            services::StandInSettings& s = ads->settings();
            using Limits = services::StandInSettings;
            if (w[1] == "ad-fill") s.fill = p.number(l, w[2], "F", 0, 1);
            else if (w[1] == "ad-latency") s.latency = p.number(l, w[2], "S", 0, Limits::kMaxLatency);
            else if (w[1] == "ad-length") {
                double v = p.number(l, w[2], "S", 0, Limits::kMaxLength);
                // The range check lets 0 through, since its lower bound is inclusive, so a zero
                // length has to be turned away separately.
                if (v <= 0) p.fail(l, "S must be more than 0, not " + w[2]);
                s.length = v;
            } else if (w[1] == "ad-fail") {
                // A returned text is the reason the list was refused, and it becomes the script's
                // error; an empty result means the faults were taken.
                if (auto why = s.setFaults(ScriptPlayer::unquoted(w[2]))) p.fail(l, *why);
            } else p.fail(l, "unknown device fact '" + w[1] + "'");
        } else p.fail(l, "unknown device fact '" + w[1] + "'");
    }});
    // The full-screen ad card showing, acted on as a player would.
    player.addCommand("ad", {"ad close | ad skip | ad complete", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        auto* ads = services::AdStandIns::current();
        const std::string& what = l.words[1];
        if (what != "close" && what != "skip" && what != "complete") p.usage(l);
        services::AdScreen* screen = ads ? &ads->screen() : nullptr;
        if (!screen || !screen->showing()) p.fail(l, "no ad is showing");
        double now = ads->clock().now();
        // Closing may be refused while the video still holds its close control back. The error
        // then gives the seconds left by the same clock reading that was used for the attempt.
        if (what == "close" && !screen->close(now)) {
            char left[32];
            std::snprintf(left, sizeof left, "%.2f", screen->closeIn(now));
            p.fail(l, std::string("the close control of the video appears in ") + left + " s (ad skip ends it now)");
        }
        if (what == "skip") screen->skip();
        if (what == "complete" && !screen->complete())
            p.fail(l, "an interstitial cannot be completed; close or skip it");
    }});
    return pointer;
}

}  // namespace ts
