/*
 * Plays short scripts with the game and headless commands registered and checks the message that
 * stops them. Player::error runs a script frame by frame to its end or its first ScriptError, and
 * the two tables compare that text in full, so a change to a usage line or a message has to be
 * made here too. The other tests look at the registered commands themselves: their entries in
 * docs/scripts.md and the refusal of a second command under the same name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "app/GameSetup.h"
#include "app/ScriptCommands.h"
#include "app/ScriptPlayer.h"

namespace ts {
namespace {

// A player with every command a headless run registers, on a runtime with an
// in-memory store. The player outlives the session, as in a run.
struct Player {
    // Members are destroyed in reverse order, so this has to stay above session to outlive it.
    ScriptPlayer player;
    std::optional<game::Session> session;
    explicit Player(const std::string& text) : player(ScriptPlayer::fromText("test.txt", text)) {
        session.emplace(game::Setup{});
        // The inner call runs first, since its result is an argument of the outer one: the game
        // commands are registered before the headless ones.
        addHeadlessCommands(player, addGameCommands(player, session->runtime()));
    }
    // The error that stops the script, or "" when it runs to its end.
    std::string error() {
        try {
            // True means the script needs a frame before it can go on. The runtime and the player
            // are then given the same time step, so waits in the script keep pace with game time.
            while (player.runLines(session->runtime())) {
                session->runtime().frame(1.0 / 60);
                player.frameDone(1.0 / 60);
            }
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "";
    }
};

TEST(ScriptPlayer, EveryCommandIsDocumentedUnderItsName) {
    std::ifstream in(std::string(TS_DOCS_DIR) + "/scripts.md");
    ASSERT_TRUE(in);
    std::stringstream doc;
    doc << in.rdbuf();
    Player p("");
    // Keeps the loop below from passing on an empty or nearly empty table.
    ASSERT_GE(p.player.commands().size(), 15u);
    for (auto& [name, c] : p.player.commands()) {
        EXPECT_EQ(c.usage.rfind(name, 0), 0u) << "usage of " << name << ": " << c.usage;
        // The search text has no closing backtick because arguments may follow the name, as in
        // "wait SECONDS".
        EXPECT_NE(doc.str().find("| `" + name), std::string::npos) << name << " is missing from docs/scripts.md";
    }
}

// A command with several forms answers with all of them, whichever was attempted. The dump case
// has a good first line, so its error shows that the number is that of the failing line.
TEST(ScriptPlayer, WrongWordCountsStopWithTheCommandsUsage) {
    struct Case { const char* script; const char* error; } cases[] = {
        {"frames\n", "test.txt:1: usage: frames N"},
        {"wait 1 2\n", "test.txt:1: usage: wait SECONDS"},
        {"frames 1\ndump a b\n", "test.txt:2: usage: dump [FILE]"},
        {"call\n", "test.txt:1: usage: call Class.operation [ARGS]"},
        {"call showPause\n", "test.txt:1: usage: call Class.operation [ARGS]"},
        {"set-string KEY\n", "test.txt:1: usage: set-string KEY VALUE"},
        {"pointer sideways 1 2\n", "test.txt:1: usage: pointer down X Y | pointer move X Y | pointer up"},
        {"pointer\n", "test.txt:1: usage: pointer down X Y | pointer move X Y | pointer up"},
        {"autopilot maybe\n", "test.txt:1: usage: autopilot on|off | autopilot touch [FILE]"},
        {"autopilot on file.txt\n", "test.txt:1: usage: autopilot on|off | autopilot touch [FILE]"},
        {"touch down 1 2\n", "test.txt:1: usage: touch down ID X Y | touch move ID X Y | touch up ID"},
        {"touch up 1 2 3\n", "test.txt:1: usage: touch down ID X Y | touch move ID X Y | touch up ID"},
        {"touch lift 1\n", "test.txt:1: usage: touch down ID X Y | touch move ID X Y | touch up ID"},
        {"screen 1280\n", "test.txt:1: usage: screen W H"},
        {"handbrake on off\n", "test.txt:1: usage: handbrake on|off"},
        {"select INDEX\n", "test.txt:1: usage: select NAME INDEX"},
        {"screenshot\n", "test.txt:1: usage: screenshot FILE"},
        {"device offline\n", "test.txt:1: usage: device memory-mb N | device offline on|off | device dev-build on|off | device ad-fill F | "
                               "device ad-latency S | device ad-length S | device ad-fail WHAT[,WHAT...]|none"},
    };
    // A new player for each case, so nothing a script did carries over to the next.
    for (auto& c : cases) EXPECT_EQ(Player(c.script).error(), c.error) << c.script;
}

TEST(ScriptPlayer, WordsThatDoNotReadNameTheArgument) {
    struct Case { const char* script; const char* error; } cases[] = {
        {"frames many\n", "test.txt:1: N must be an integer, not 'many'"},
        {"wait -1\n", "test.txt:1: SECONDS must not be negative"},
        {"drive 2 0 1\n", "test.txt:1: THROTTLE must be between -1.00 and 1.000"},
        {"handbrake maybe\n", "test.txt:1: expected on or off, not 'maybe'"},
        {"set-int KEY 4294967296\n", "test.txt:1: VALUE does not fit in 32 bits"},
        {"device colour blue\n", "test.txt:1: unknown device fact 'colour'"},
        {"touch down -1 5 5\n", "test.txt:1: ID must be between 0 and 1000000"},
        {"touch down one 5 5\n", "test.txt:1: ID must be an integer, not 'one'"},
        {"touch down 1 5 5\ntouch down 1 6 6\n", "test.txt:2: finger 1 is already down"},
        {"touch move 2 5 5\n", "test.txt:1: finger 2 is not down"},
        {"touch down 2 5 5\ntouch up 2\ntouch up 2\n", "test.txt:3: finger 2 is not down"},
        {"touch down 3 x 5\n", "test.txt:1: X must be a number, not 'x'"},
        {"screen 8 8\n", "test.txt:1: W and H must be between 16 and 8192 pixels"},
        {"screen 1280 720.5\n", "test.txt:1: H must be an integer, not '720.5'"},
    };
    for (auto& c : cases) EXPECT_EQ(Player(c.script).error(), c.error) << c.script;
}

TEST(ScriptPlayer, ANameRegisteredTwiceIsRefused) {
    Player p("");
    auto again = [&] { p.player.addCommand("wait", {"wait X", 1, 1, [](ScriptPlayer&, Runtime&, const ScriptPlayer::Line&) {}}); };
    EXPECT_THROW(again(), std::logic_error);
    // The refused call must leave the first registration as it was.
    EXPECT_EQ(p.player.commands().at("wait").usage, "wait SECONDS");
}

}  // namespace
}  // namespace ts
