#pragma once
// Script commands beyond the core ones: pointer, drop-down lists, driving, device facts.
namespace ts {
class ScriptPlayer;
class Runtime;
void addGameCommands(ScriptPlayer& player, Runtime& rt);
// Offscreen screenshots and the built-in driver, for headless runs.
void addHeadlessCommands(ScriptPlayer& player, Runtime& rt);
}  // namespace ts
