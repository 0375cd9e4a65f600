/*
 * Loads the main menu scene on start; addTesting attaches this component to an object.
 */
#include "props/testing.h"

#include "platform/Engine.h"

void testing::start() { ts::Scenes::load(kMainMenu); }

#include "props/AddTesting.h"

ts::Component& addTesting(ts::SceneObject& obj) { return obj.add<testing>(); }
