#pragma once
// The state a process keeps from one run of the game to the next: the game's static
// fields (level chosen, control type, counters, the published instances), the ads
// manager's once-flags and records, and the engine's input, log and render settings.
//
// resetRunWide() puts all of it back to what a fresh process starts with. The test
// main calls it before and after every test, so no fixture resets its own subset; a
// test that plays a second run in the same process calls it between the two, with no
// runtime alive. A new run-wide static belongs here, in the one reset.
//
// Left alone on purpose: registries filled once at start (scenes, operations, picture
// generators), caches of generated assets, and what a live renderer or window wired in
// (Camera::renderHook): none of it is state of a run.
namespace ts::test {

// Throws std::logic_error when a runtime exists: its objects still point at the
// instances this would clear.
void resetRunWide();

}  // namespace ts::test
