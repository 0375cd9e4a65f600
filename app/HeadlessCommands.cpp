// Script commands only a headless run offers: the screen size, offscreen screenshots and
// the built-in driver.
#include "app/AutopilotRun.h"
#include "app/FingerDriver.h"
#include "app/GameSetup.h"
#include "app/MediaSide.h"
#include "app/ScriptCommands.h"
#include "app/ScriptFingers.h"
#include "app/ScriptPlayer.h"

namespace ts {

// The autopilot command keeps its own reference to fingers, so the object lives as long as that
// command does.
void addHeadlessCommands(ScriptPlayer& player, std::shared_ptr<ScriptFingers> fingers) {
    using Line = ScriptPlayer::Line;
    player.addCommand("screen", {"screen W H", 2, 2, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        long long w = p.integer(l, l.words[1], "W"), h = p.integer(l, l.words[2], "H");
        // Checked while still long long, so a huge number is refused here instead of being cut
        // down by the int casts below.
        if (w < 16 || h < 16 || w > 8192 || h > 8192) p.fail(l, "W and H must be between 16 and 8192 pixels");
        rt.screenWidth = int(w);
        rt.screenHeight = int(h);
    }});
    player.addCommand("screenshot", {"screenshot FILE", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        std::string error;
        const MediaSide* media = mediaSide(&error);
        // The order matters: with no media side, capture is not reached and error already holds
        // the loader's reason; otherwise capture fills it.
        if (!media || !media->capture(rt, ScriptPlayer::unquoted(l.words[1]), rt.screenWidth, rt.screenHeight, &error))
            p.fail(l, "cannot take a screenshot: " + error);
    }});
    player.addCommand("autopilot", {"autopilot on|off | autopilot touch [FILE]", 1, 2,
                                    [fingers](ScriptPlayer& p, Runtime& rt, const Line& l) {
        const std::string& w = l.words[1];
        // The command word counts in l.words, so three words means a FILE was given: "autopilot on
        // x" is a usage error, "autopilot touch x" is not.
        if ((w != "on" && w != "off" && w != "touch") || (l.words.size() == 3 && w != "touch")) p.usage(l);
        // Done for each accepted form, so off also ends a touch recording, and a repeated touch
        // starts without the earlier hands.
        fingers->stopRecording();
        fingers->hands.reset();
        if (w == "off") {
            disengageAutopilot(rt);
            return;
        }
        // Stays null for on; only touch passes hands to the driver.
        std::shared_ptr<FingerHands> hands;
        if (w == "touch") {
            hands = std::make_shared<FingerHands>(fingers);
            if (l.words.size() == 3) {
                std::string file = ScriptPlayer::unquoted(l.words[2]);
                if (!fingers->record(file)) p.fail(l, "cannot write the touches to '" + file + "'");
            }
        }
        std::string why;
        if (!engageAutopilot(rt, game::levelNo(), why, hands)) p.fail(l, "autopilot: " + why);
        fingers->hands = hands;
    }});
}

}  // namespace ts
