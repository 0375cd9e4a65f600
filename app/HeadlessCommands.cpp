// Script commands only a headless run offers: offscreen screenshots and the built-in
// driver.
#include "app/AutopilotRun.h"
#include "app/GameCommands.h"
#include "app/GameSetup.h"
#include "app/ScriptPlayer.h"

#ifdef HAVE_TS_MEDIA
#include "engine/media/Offscreen.h"
#endif

namespace ts {

void addHeadlessCommands(ScriptPlayer& player, Runtime& rt) {
#ifdef HAVE_TS_MEDIA
    player.addCommand("screenshot", [&rt](ScriptPlayer& p, const ScriptPlayer::Line& l) {
        if (l.words.size() != 2) p.fail(l, "usage: screenshot FILE");
        std::string file = l.words[1];
        if (file.size() >= 2 && file.front() == '"') file = file.substr(1, file.size() - 2);
        std::string error;
        if (!render::Offscreen::capture(rt, file, 1280, 720, &error))
            p.fail(l, "cannot take a screenshot: " + error);
    });
#endif
    player.addCommand("autopilot", [&rt](ScriptPlayer& p, const ScriptPlayer::Line& l) {
        if (l.words.size() != 2 || (l.words[1] != "on" && l.words[1] != "off"))
            p.fail(l, "usage: autopilot on|off");
        if (l.words[1] == "off") {
            disengageAutopilot(rt);
            return;
        }
        std::string why;
        if (!engageAutopilot(rt, game::levelNo(), why)) p.fail(l, "autopilot: " + why);
    });
}

}  // namespace ts
