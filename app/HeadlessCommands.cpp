// Script commands only a headless run offers: offscreen screenshots and the built-in
// driver.
#include "app/AutopilotRun.h"
#include "app/GameSetup.h"
#include "app/ScriptCommands.h"
#include "app/ScriptPlayer.h"
#include "engine/media/Offscreen.h"

namespace ts {

void addHeadlessCommands(ScriptPlayer& player) {
    using Line = ScriptPlayer::Line;
    player.addCommand("screenshot", {"screenshot FILE", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        std::string error;
        if (!render::Offscreen::capture(rt, ScriptPlayer::unquoted(l.words[1]), 1280, 720, &error))
            p.fail(l, "cannot take a screenshot: " + error);
    }});
    player.addCommand("autopilot", {"autopilot on|off", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        const std::string& w = l.words[1];
        if (w != "on" && w != "off") p.usage(l);
        if (w == "off") {
            disengageAutopilot(rt);
            return;
        }
        std::string why;
        if (!engageAutopilot(rt, game::levelNo(), why)) p.fail(l, "autopilot: " + why);
    }});
}

}  // namespace ts
