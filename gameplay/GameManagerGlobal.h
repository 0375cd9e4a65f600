#pragma once
// Run-wide choices that are not saved: created on first use, lives until the process ends.

class GameManagerGlobal {
public:
    // The single instance, created on the first call. Main thread only.
    static GameManagerGlobal& Instance();

    // On-screen control type: 0 steering wheel, 1 touch buttons, 2 tilt.
    int carContrlSelected = 0;

    GameManagerGlobal(const GameManagerGlobal&) = delete;
    GameManagerGlobal& operator=(const GameManagerGlobal&) = delete;

private:
    GameManagerGlobal() = default;
};
