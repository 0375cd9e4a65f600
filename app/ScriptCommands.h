#pragma once
// The script commands, in the sets a run registers on its player (docs/scripts.md).
namespace ts {

class ScriptPlayer;
class Runtime;

// wait, frames, press, call, set-int, set-string, level, load, dump: every player has them.
void addCoreCommands(ScriptPlayer& player);
// The pointer, drop-down lists, driving and device facts.
void addGameCommands(ScriptPlayer& player, Runtime& rt);
// Offscreen screenshots and the built-in driver, for headless runs.
void addHeadlessCommands(ScriptPlayer& player);

}  // namespace ts
