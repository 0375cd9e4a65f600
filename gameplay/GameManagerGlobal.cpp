/*
 * Keeps the shared instance in a function-local static, which C++ constructs once.
 */
#include "gameplay/GameManagerGlobal.h"

GameManagerGlobal& GameManagerGlobal::Instance() {
    static GameManagerGlobal instance;
    return instance;
}
