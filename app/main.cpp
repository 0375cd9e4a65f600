// tightspot: the game. Windowed by default; --headless runs the same game on a
// fixed frame time, optionally driven by a script. See docs/command-line.md.
#include <cstdio>
#include <exception>

#include "app/CommandLine.h"
#include "app/RunGame.h"
#include "app/ScriptPlayer.h"

#if defined(__ANDROID__)
#include <SDL2/SDL_main.h>  // main becomes the SDL_main that SDL's activity calls
#endif
#include "engine/store/DataFolderLock.h"

int main(int argc, char** argv) {
    ts::markProcessStart();
    ts::RunOptions opt;
    if (auto stop = ts::parseCommandLine(argc, argv, opt)) return *stop;
    try {
        return ts::runGame(opt);
    } catch (const ts::DataFolderInUse& e) {
        std::fprintf(stderr, "tightspot: %s\n", e.what());
        return ts::kExitFolderInUse;
    } catch (const ts::ScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return ts::kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tightspot: %s\n", e.what());
        return ts::kExitBadInput;
    }
}
