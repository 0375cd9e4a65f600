#pragma once
// The script commands, in the sets a run registers on its player (docs/scripts.md).
#include <memory>

namespace ts {

class ScriptPlayer;
class ScriptFingers;
class Runtime;

// wait, frames, press, call, set-int, set-string, level, load, dump: every player has them.
void addCoreCommands(ScriptPlayer& player);
// The pointer and fingers, drop-down lists, driving and device facts. Returns the
// script's fingers (a system of `rt` from now on).
std::shared_ptr<ScriptFingers> addGameCommands(ScriptPlayer& player, Runtime& rt);
// The screen size, offscreen screenshots and the built-in driver, for headless runs.
void addHeadlessCommands(ScriptPlayer& player, std::shared_ptr<ScriptFingers> fingers);

}  // namespace ts
