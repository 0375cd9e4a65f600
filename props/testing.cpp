#include "props/testing.h"

#include "platform/Engine.h"

void testing::start() { ts::Scenes::load(kMainMenu); }
