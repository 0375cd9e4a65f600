#pragma once
// The ways of running the game that runGame chooses between, and what they share.
#include <chrono>
#include <memory>

#include "app/GameSetup.h"
#include "app/RunGame.h"

namespace ts {

class ScriptPlayer;
struct RunRecord;

// Fixed frame time, no window; a script, the built-in driver or a frame budget ends it.
int runHeadless(const RunOptions& opt);
// Real time in a window (on SDL's offscreen video driver when `offscreen`); 3 when no
// window can be opened.
int runWindowedGame(const RunOptions& opt, bool offscreen = false);
// No display: the built-in driver plays a level offscreen and leaves screenshots behind.
int runOffscreenDemo(const RunOptions& opt);
// Every level with the built-in driver, several at once in child processes.
int runAllLevels(const RunOptions& opt);

// The session setup the options ask for.
game::Setup sessionSetup(const RunOptions& opt);
// The first scene: the driving scene at --level, else the boot scene.
void startScene(Runtime& rt, const RunOptions& opt);
// The record --replay names; throws std::runtime_error naming the file and what is wrong.
std::shared_ptr<const RunRecord> readReplay(const RunOptions& opt);
// The driving scene of the record's level, vehicle and controls, playing it.
void startReplay(game::Session& session, std::shared_ptr<const RunRecord> record);
// Writes the run just driven to --record's file; false (with a message) when it cannot.
bool writeRecord(game::Session& session, const RunOptions& opt);
// When the process started (markProcessStart).
std::chrono::steady_clock::time_point processStart();

}  // namespace ts
