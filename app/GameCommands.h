#pragma once
// Script commands beyond the core ones: pointer, drop-down lists, driving, device facts.
namespace ts {
class ScriptPlayer;
class Runtime;
void addGameCommands(ScriptPlayer& player, Runtime& rt);
}  // namespace ts
